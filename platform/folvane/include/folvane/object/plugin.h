#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "folvane/object/unknown.h"

class IKvStream;

/// How the host creates, destroys, sizes and stores the objects of one implementation class.
struct FactoryFunctions {
  IKvUnknown* (*create)(IKvUnknown* boss);  ///< Null when memory runs out.
  void (*destroy)(IKvUnknown* object);
  std::int32_t (*size)();
  void (*readWrite)(IKvUnknown* object, IKvStream& stream);  ///< Null without persistent state.

  template <class T>
  static constexpr FactoryFunctions Of() {
    return {[](IKvUnknown* boss) -> IKvUnknown* { return new (std::nothrow) T(boss); },
            [](IKvUnknown* object) { delete object; }, []() -> std::int32_t { return sizeof(T); }, nullptr};
  }

  template <class T>
  static constexpr FactoryFunctions OfPersistent() {
    FactoryFunctions functions = Of<T>();
    functions.readWrite = [](IKvUnknown* object, IKvStream& stream) { static_cast<T*>(object)->ReadWrite(stream); };
    return functions;
  }
};

/// On the session.
class IObjectModel : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x104};

  /// False when another owner has the identifier.
  virtual bool RegisterImplementation(PluginID owner, ImplementationID id, const FactoryFunctions& functions) = 0;
};

/// What `IPlugIn::Load` answers, 16 bits wide. A library that rests on another passes that one's refusal on unchanged,
/// so a value that is neither of the first two can arrive from a library further down.
enum class LoadResult : std::uint16_t {
  kFailed = 0,
  kLoaded = 1,
  kNoSession = 2,  ///< The host's text panel library, loaded before the host has a session.
};

/// A library that the host loads. All on the main thread.
class IPlugIn {
 public:
  virtual LoadResult Load(IKvUnknown* session) = 0;
  virtual bool Unload() = 0;

  // What the host asks through these three is not settled. A plug-in answers false, true and nothing.
  virtual bool QueryA() const = 0;
  virtual bool QueryB() const = 0;
  virtual void Notify() = 0;

  virtual PluginID GetPluginID() const = 0;
  virtual void SetPluginID(PluginID id) = 0;
  virtual std::string GetPluginFile() const = 0;
  virtual void RegisterImplementations(PluginID id) = 0;
  virtual ~IPlugIn() = default;
};

/// The host's text panel library. It loads only while there is a session.
IPlugIn* GetTextPanelLibPlugIn();

/// The defaults of a plug-in.
class PlugIn : public IPlugIn {
 public:
  LoadResult Load(IKvUnknown*) override { return LoadResult::kLoaded; }
  bool Unload() override { return true; }
  bool QueryA() const override { return false; }
  bool QueryB() const override { return true; }
  void Notify() override {}
  PluginID GetPluginID() const override { return id_; }
  void SetPluginID(PluginID id) override { id_ = id; }

 private:
  PluginID id_{};
};

#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

// One type per number space: the same number means different things in each.

enum class KvIID : std::uint32_t {};    ///< An interface, or the protocol of a notification.
enum class ClassID : std::uint32_t {};  ///< A boss class, a text attribute, or the change of a notification.
enum class ImplementationID : std::uint32_t {};
enum class WidgetID : std::uint32_t {};
enum class ActionID : std::uint32_t {};
enum class PluginID : std::uint32_t {};
enum class RsrcID : std::uint32_t {};
enum class ServiceID : std::uint32_t {};
enum class UID : std::uint32_t {};  ///< An object of the document: a story, a font family, a swatch.

using UIDList = std::vector<UID>;

template <class Enum>
constexpr auto ToNumber(Enum value) {
  return static_cast<std::underlying_type_t<Enum>>(value);
}

/// An identifier whose number nobody relies on, made from a name. It never equals a published number.
///
///   inline constexpr ClassID kRowBoss = NamedID("RowBoss");
class NamedID {
 public:
  consteval explicit NamedID(std::string_view name) {
    for (const char c : name) hash_ = (hash_ ^ static_cast<unsigned char>(c)) * kFnvPrime;
  }

  template <class ID>
  requires std::is_enum_v<ID>
  constexpr operator ID() const { return ID{hash_ | kUnpublished}; }

 private:
  static constexpr std::uint32_t kFnvBasis = 2166136261;
  static constexpr std::uint32_t kFnvPrime = 16777619;
  static constexpr std::uint32_t kUnpublished = 1U << 31;

  std::uint32_t hash_ = kFnvBasis;
};

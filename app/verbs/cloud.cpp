/*
 * Lets a script steer the cloud service and look at what the cloud, the fonts and the background
 * tasks are doing. The verbs switch the connection or hold and release one kind of request, going
 * through the application's cloud driver. The subjects answer with lines describing the state at
 * that moment and wait for nothing themselves. Both tables register their entries as they are
 * constructed, so nothing has to call into this code by name.
 */
#include <fmt/format.h>

#include <algorithm>

#include "app/application.h"
#include "folvane/cloud/activation.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/session.h"

// What happens outside the application: the network, the font service and the sync service.

namespace {

using nimbra::RequestKind;

CloudDriver& Cloud(const ScriptPlayer& player) { return player.GetApplication().GetCloud(); }

// The message spells out the names by hand, so it has to change together with the table.
RequestKind KindNamed(const std::string& name) {
  static constexpr std::pair<std::string_view, RequestKind> kKinds[] = {
      {"catalogue", RequestKind::kCatalog},
      {"download", RequestKind::kFont},
      {"find", RequestKind::kBulkFind},
      {"sync", RequestKind::kSync},
  };
  for (const auto& [known, kind] : kKinds) {
    if (known == name) return kind;
  }
  throw ScriptError(fmt::format("\"{}\" is none of catalogue, download, find and sync", name));
}

void Network(ScriptPlayer& player, const Words& arguments) {
  // The usage check only counts words. Without this test a misspelt "on" would switch the network
  // off.
  if (arguments[0] != "on" && arguments[0] != "off") throw ScriptError("usage: network on, or network off");
  Cloud(player).SetOnline(arguments[0] == "on");
}

void Hold(ScriptPlayer& player, const Words& arguments) { Cloud(player).GetService().Hold(KindNamed(arguments[0])); }

void Release(ScriptPlayer& player, const Words& arguments) {
  Cloud(player).GetService().Release(KindNamed(arguments[0]));
}

Lines Requests(ScriptPlayer& player, const Words& arguments) {
  Lines lines;
  // One line for each request, its subjects joined by blanks: requests for A and B together and
  // then for C give "A B" and "C".
  for (const nimbra::Request& request : Cloud(player).GetService().Requests(KindNamed(arguments[0])))
    lines.push_back(fmt::to_string(fmt::join(request.subjects, " ")));
  return lines;
}

Lines ClientState(ScriptPlayer&, const Words&) {
  switch (IVellocUtils::Get()->GetClientStatus()) {
    case IVellocUtils::ClientStatus::kNotStarted: return {"stopped"};
    case IVellocUtils::ClientStatus::kDone: return {"ready"};
    case IVellocUtils::ClientStatus::kPaused: return {"paused"};
    case IVellocUtils::ClientStatus::kError: return {"failed"};
    // Any status not named above reads as loading.
    default: return {"loading"};
  }
}

Lines FamilyState(ScriptPlayer&, const Words& arguments) {
  switch (IVellocUtils::Get()->GetFamilyStatus(arguments[0])) {
    case IVellocUtils::FamilyStatus::kPartlySynced: return {"partly active"};
    case IVellocUtils::FamilyStatus::kSynced: return {"active"};
    case IVellocUtils::FamilyStatus::kInProgress: return {"in progress"};
    default: return {"inactive"};
  }
}

Lines PreviewFont(ScriptPlayer&, const Words& arguments) {
  const FontPtr font = IVellocUtils::Get()->GetFontForName(arguments[0]);
  // Without a font there are no lines at all, rather than one empty line.
  return font ? Lines{font->GetName().Utf8()} : Lines();
}

Lines ActivatedFonts(ScriptPlayer&, const Words&) {
  Lines lines;
  for (const FamilyPtr& family : QuerySession<IFontMgr>()->GetFamilies()) {
    for (const FontPtr& face : family->GetFaces()) {
      // Goes by face, not by family: a family with one synced face out of four adds one line.
      if (face->GetInfo().synced) lines.push_back(face->GetFullName().Utf8());
    }
  }
  return lines;
}

Lines Tasks(ScriptPlayer&, const Words&) {
  Lines lines;
  for (const UserTaskJobSpec& task : QuerySession<IAsyncWork>()->GetTasks())
    lines.push_back((task.name + ": " + task.documentName).Utf8());
  return lines;
}

// One word of usage means exactly one argument, which is why the functions read the first without
// looking at the count.
const VerbTable kVerbs{{"network", "STATE", Network}, {"hold", "KIND", Hold}, {"release", "KIND", Release}};

const SubjectTable kSubjects{
    {"cloud-client", "", ClientState},       {"requests", "KIND", Requests}, {"cloud-preview", "NAME", PreviewFont},
    {"activated-fonts", "", ActivatedFonts}, {"tasks", "", Tasks},           {"cloud-family", "NAME", FamilyState},
};

}  // namespace

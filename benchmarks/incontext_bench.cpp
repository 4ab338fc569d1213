#include <cstdlib>
#include <stdexcept>

#include "app/application.h"
#include "figure.h"
#include "folvane/fonts/face.h"
#include "folvane/text/glyph_utils.h"
#include "preview_item.h"

namespace {

void ShapePlainly(const Face& face, std::u32string_view text) {
  const Owned<hb_buffer_t, hb_buffer_destroy> buffer(hb_buffer_create());
  hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(text.data()), text.size(), 0, text.size());
  hb_buffer_guess_segment_properties(buffer.get());
  hb_shape(face.Shaper(), buffer.get(), nullptr, 0);
}

/// Building the OpenType menu's rows for a frame of that many characters, in plain shapings of its text.
double MenuOverShape(std::size_t length) {
  constexpr int kRepeats = 7;

  // The figure is for one of the packaged fonts, whichever library the others measure.
  unsetenv("FONTCONFIG_FILE");
  const bench::Folder folder;
  Application application({.dataFolder = folder.Path(), .offline = true});
  const Ref story = QueryActiveStory();

  // Few features of the font change this text, so all are tried before the menu is full.
  std::u32string text;
  while (text.size() < length) text += U"On the 21st, stir 1/2 cup into 7/8 of it, then 2/5 more on the 22nd. ";
  text.resize(length);
  CmdUtils::ProcessCommand(story->ReplaceCmd(story->WholeRange(), text));
  application.Play("font Inter\nselect frame");

  const Ref previews = Query<IOpenTypePreviewData>(story);
  if (std::ranges::count(previews->BuildPreviewItems(), attr::kFractions.id, &OpenTypePreviewItem::featureClass) == 0)
    throw std::runtime_error("the menu was full before it came to the numbers");
  const auto face = Face::Open(QueryFaceOf(story->GetRunAt(0)));
  return bench::MedianMilliseconds(kRepeats, [&] { previews->BuildPreviewItems(); }) /
         bench::MedianMilliseconds(kRepeats, [&] { ShapePlainly(*face, text); });
}

const bench::Figure kTenThousand("opentype_menu_over_shape", [] { return MenuOverShape(10000); });
const bench::Figure kHundredThousand("opentype_menu_over_shape_100k", [] { return MenuOverShape(100000); });

}  // namespace

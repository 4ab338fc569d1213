#include <fmt/format.h>

#include "app/application.h"
#include "figure.h"
#include "folvane/text/selection.h"

namespace {

/// A key typed in the middle of a story of that many characters, until the window shows it. The story is prose in
/// paragraphs of some 600 characters, with a few runs of other formatting in each. The window is low enough for 1,000
/// characters to fill its view, so that every story paints about as much text.
double TypeInStory(TextIndex length) {
  constexpr int kKeys = 31;
  constexpr std::u32string_view kSentence = U"The quick brown fox jumps over the lazy dog, and then it rests. ";
  constexpr std::size_t kSentencesPerParagraph = 9;

  const bench::Folder folder;
  Application application({.dataFolder = folder.Path(), .offline = true});
  const Ref story = QueryActiveStory();

  std::u32string text;
  std::vector<AttributeEdit> edits;
  for (std::size_t sentence = 0; text.size() < static_cast<std::size_t>(length); ++sentence) {
    if (sentence % 3 == 1) {
      const auto start = static_cast<TextIndex>(text.size()) + 4;
      edits.push_back({{start, start + 5}, {{attr::kPointSize, 14.0}, {attr::kUnderline, true}}});
    }
    text += kSentence;
    if (sentence % kSentencesPerParagraph == kSentencesPerParagraph - 1) text.back() = kParagraphEnd;
  }
  text.resize(length);
  CmdUtils::ProcessCommand(story->ReplaceCmd(story->WholeRange(), text));
  std::erase_if(edits, [&](const AttributeEdit& edit) { return edit.range.end > length; });
  CmdUtils::ProcessCommand(story->ApplyCmd(std::move(edits)));
  application.Play(fmt::format("resize 1280 560\nselect {0} {0}\nwait 10", length / 2));
  application.GetDesktop().Paint();

  std::vector<double> times;
  for (int i = 0; i < kKeys; ++i) {
    times.push_back(bench::Milliseconds([&] {
      application.Play("type \"e\"");
      application.GetDesktop().Paint();
    }));
  }
  return bench::Median(times);
}

const bench::Figure kThousand("story_key_1k_chars_ms", [] { return TypeInStory(1000); });
const bench::Figure kHundredThousand("story_key_100k_chars_ms", [] { return TypeInStory(100000); });

}  // namespace

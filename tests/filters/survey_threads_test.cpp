#include <array>

#include "folvane/fontmenu/font_survey.h"
#include "font_menu_fixture.h"
#include "os/file_system.h"

namespace {

using FontSurveyThreads = FontMenuFixture;

// Taking a survey says "Any thread": two threads survey the same fonts into one record at once. Both find every face
// with the same traits, and the record that they leave is whole, so that a survey after them measures nothing again.
TEST_F(FontSurveyThreads, SurveysFromTwoThreadsAtOnceAgreeAndLeaveAWholeRecord) {
  const auto installed = QuerySession<IFontMgr>()->GetFamilies();
  ASSERT_GE(installed.size(), 4U);
  const std::vector<FamilyPtr> families(installed.begin(), installed.begin() + 4);
  const std::string record = folder_ / "survey";
  std::array<std::optional<FontSurvey>, 2> surveys;
  test::OnTwoThreadsAtOnce(
      [&](int thread) {
        surveys[thread].reset();
        if (auto taken = FontSurvey::Take(families, record, {})) surveys[thread].emplace(*std::move(taken));
      },
      3);
  ASSERT_TRUE(surveys[0] && surveys[1]);
  for (const FamilyPtr& family : families) {
    for (const FontPtr& face : family->GetFaces()) {
      SCOPED_TRACE(face->GetFullName().Utf8());
      const FontSurvey::Face* first = surveys[0]->Find(*face);
      const FontSurvey::Face* second = surveys[1]->Find(*face);
      ASSERT_TRUE(first && second);
      EXPECT_EQ(first->classMask, second->classMask);
      EXPECT_EQ(std::tie(first->traits.weight, first->traits.width, first->traits.xHeight, first->traits.contrast),
                std::tie(second->traits.weight, second->traits.width, second->traits.xHeight, second->traits.contrast));
      EXPECT_EQ(first->look.has_value(), second->look.has_value());
    }
  }
  const auto written = os::Inspect(record);
  ASSERT_TRUE(written);
  EXPECT_TRUE(FontSurvey::Take(families, record, {}));
  EXPECT_EQ(os::Inspect(record)->modified, written->modified) << "the record was written again";
}

}  // namespace

/*
 * Lays out, draws and drives a popup menu whose rows may open further menus. The constructor turns
 * the items into a table of row tops, and drawing, hit testing and scrolling all work from that
 * table and the scroll bar's offset. Mouse and keyboard both end in Highlight and Choose, which
 * refuse rows that are disabled or separators. A submenu is another menu that knows its parent, so
 * a choice in it can close the whole chain from the root.
 */
#include <algorithm>
#include <cmath>

#include "folvane/ui/window.h"
#include "os/clock.h"

namespace qynui {
namespace {

constexpr KvReal kPadding = 4;
constexpr KvReal kSeparatorHeight = 9;
constexpr KvReal kMarkWidth = 28;
constexpr KvReal kPictureWidth = 28;
constexpr KvReal kGap = 8;
constexpr KvReal kTallest = 640;

}  // namespace

// `tops_` has one entry more than there are items: row i reaches from tops_[i] to tops_[i + 1].
// With rows of 24, an item, a separator and an item give 4, 28, 37 and 61. The items must not
// change afterwards without rebuilding it.
UI_Menu::UI_Menu(std::vector<MenuItem> items, Options options)
    : items_(std::move(items)), options_(std::move(options)), tops_{kPadding}, scrollBar_(UI_Add<UI_ScrollBar>({})) {
  for (const MenuItem& item : items_)
    tops_.push_back(tops_.back() + (item.IsSeparator() ? kSeparatorHeight : options_.rowHeight));
  scrollBar_.NotifyWhenChanged([this] { UI_Invalidate(); });
  NotifyWhenClosed([this] {
    if (options_.onFinished) options_.onFinished(chosen_);
  });
}

// A positive `options_.width` is the starting width and no row is measured. Otherwise the widest
// of the first rows decides, with a mark's width on both sides for the check and the submenu
// arrow. A menu taller than `kTallest` is cut to that height and gets room for its scroll bar.
KvPoint UI_Menu::PreferredSize() const {
  // Measuring thousands of texts would make a long list slow to open.
  constexpr std::size_t kRowsMeasured = 200;
  KvReal width = options_.width;
  for (const MenuItem& item :
       std::span(items_).first(options_.width > 0 ? 0 : std::min(items_.size(), kRowsMeasured))) {
    // These extras mirror the places that DrawRow gives to picture and shortcut; change both
    // together.
    const KvReal extras = (item.picture ? kPictureWidth + kGap : 0) +
                          (item.shortcut.IsEmpty() ? 0 : MeasureText(item.shortcut) + 2 * kGap);
    width = std::max(width, std::ceil(MeasureText(item.text, item.fontStyle.Of({})) + extras) + 2 * kMarkWidth);
  }
  const KvReal height = tops_.back() + kPadding;
  return {std::max(width + (height > kTallest ? theme::kScrollBarWidth : 0), options_.minimumWidth),
          std::min(height, kTallest)};
}

void UI_Menu::Popup(const KvRect& anchor, int highlighted) {
  // The menu opens first, because centring the highlighted row needs the height it has once open.
  Open(PlaceNear(anchor, PreferredSize()));
  // An index outside the items, such as -1, opens the menu with nothing highlighted.
  if (highlighted < 0 || highlighted >= std::ssize(items_)) return;
  scrollBar_.ScrollTo(tops_[highlighted] - UI_GetBounds().Height() / 2);
  Highlight(highlighted);
}

void UI_Menu::UI_SizeChanged(const KvRect& frame) {
  scrollBar_.UI_SetLocalRectF({frame.Width() - theme::kScrollBarWidth, 0, frame.Width(), frame.Height()});
  scrollBar_.SetExtent(tops_.back() + kPadding, frame.Height());
  scrollBar_.UI_Show(scrollBar_.IsNeeded());
}

// In the menu's own coordinates, with scrolling taken off, so the result is stale once the offset
// changes. `index` must be that of an item, as the top after it is read too.
KvRect UI_Menu::RowRect(int index) const {
  const KvReal right = UI_GetBounds().right - (scrollBar_.IsNeeded() ? theme::kScrollBarWidth : 0);
  return KvRect{0, tops_[index], right, tops_[index + 1]}.MovedBy({0, -scrollBar_.GetOffset()});
}

// Finds the first top below `y` and steps back one. With tops 4, 28 and 37, y = 30 stops at 37 and
// gives row 1. Above the first row the answer is -1, and past the last one it is the number of
// items, so callers have to check it.
int UI_Menu::RowAt(KvReal y) const {
  return std::ranges::upper_bound(tops_, y + scrollBar_.GetOffset()) - tops_.begin() - 1;
}

bool UI_Menu::IsChoosable(int index) const {
  return index >= 0 && index < std::ssize(items_) && items_[index].enabled && !items_[index].IsSeparator();
}

void UI_Menu::Highlight(int index) {
  if (!IsChoosable(index)) index = -1;
  // Returning early also keeps the submenu open while the pointer moves within its row.
  if (index == highlighted_) return;
  if (const auto submenu = submenu_.lock()) submenu->Close();
  // The former row and the new one are both repainted; -1 stands for no row.
  for (const int row : {std::exchange(highlighted_, index), index}) {
    if (row >= 0) UI_Invalidate(RowRect(row));
  }
}

// Moves by `rows`, then on in the same direction past rows that cannot be chosen. If that runs off
// the end, it searches back from the wanted row: with the last of five rows disabled, Down from
// row 3 wants 4, finds nothing beyond, and returns to 3.
void UI_Menu::Step(int rows) {
  const int direction = rows < 0 ? -1 : 1;
  const int last = static_cast<int>(items_.size()) - 1;
  if (last < 0) return;
  // With nothing highlighted, Up starts below the last row and so lands on it, while Down goes
  // from -1 to row 0.
  const int wanted = std::clamp((highlighted_ < 0 && rows == -1 ? last + 1 : highlighted_) + rows, 0, last);
  int index = wanted;
  while (index >= 0 && index <= last && !IsChoosable(index)) index += direction;
  if (!IsChoosable(index)) {
    for (index = wanted; index >= 0 && index <= last && !IsChoosable(index);) index -= direction;
  }
  if (!IsChoosable(index)) return;
  Highlight(index);
  scrollBar_.Reveal(tops_[index] - kPadding, tops_[index + 1] + kPadding);
}

void UI_Menu::JumpTo(const std::string& typed) {
  constexpr std::chrono::seconds kPause{1};
  // Letters typed within a second of each other build up one prefix, so "s" and then "a" look for
  // "SA". After a longer pause the prefix starts anew.
  if (os::UpTime() - std::exchange(typedAt_, os::UpTime()) > kPause) typed_.clear();
  typed_ += KvString(typed).ToUpper().Utf8();
  const auto found = std::ranges::find_if(items_, [&](const MenuItem& item) {
    return item.enabled && item.text.Translated().ToUpper().StartsWith(typed_);
  });
  if (found == items_.end()) return;
  Highlight(found - items_.begin());
  if (highlighted_ >= 0) scrollBar_.Reveal(tops_[highlighted_], tops_[highlighted_ + 1]);
}

void UI_Menu::Choose(int index) {
  if (!IsChoosable(index)) return;
  if (!items_[index].submenu.empty()) return OpenSubmenu(index);
  // The handler is copied, so that calling it after Close needs nothing from a menu that closing
  // may have released.
  const auto onChosen = items_[index].onChosen;
  // Set before closing, because the handler for closing passes it to `onFinished`.
  chosen_ = index;
  UI_Menu* root = this;
  while (const auto parent = root->parentMenu_.lock()) root = parent.get();
  root->Close();
  if (onChosen) onChosen();
}

void UI_Menu::OpenSubmenu(int index) {
  Highlight(index);
  // Highlight has closed the submenu of any other row, so one that is still open belongs to this
  // row.
  if (const auto open = submenu_.lock(); open && open->IsOpen()) return;
  const auto submenu = std::make_shared<UI_Menu>(items_[index].submenu, Options());
  submenu->SetKind(Kind::kFloating);
  submenu->UI_SetNodeID("submenu");
  submenu->parentMenu_ = std::static_pointer_cast<UI_Menu>(shared_from_this());
  submenu_ = submenu;

  // It goes on in the direction that its parent took, so that it does not cover the menu before that.
  const KvRect own = UI_GetGlobalRect();
  const auto parent = parentMenu_.lock();
  KvPoint size = submenu->PreferredSize();
  size.y = std::min(size.y, GetScreenRect().Height() - 2 * kPadding);
  // With the parent at 500 to 700, a submenu 150 wide and the screen ending at 800, 850 is too
  // far, so it opens leftwards at 351. Either way the two menus overlap by one unit.
  const bool leftwards =
      own.right + size.x > GetScreenRect().right || (parent && own.left < parent->UI_GetGlobalRect().left);
  submenu->Open(
      KvRect::At({leftwards ? own.left - size.x + 1 : own.right - 1, own.top + RowRect(index).top - kPadding}, size));
}

bool UI_Menu::UI_DoMouseEvent(const MouseEvent& event) {
  using Action = MouseEvent::Action;
  // Scrolling comes before the hit test, so that the highlight goes to the row now under the
  // pointer.
  if (event.action == Action::kWheel) scrollBar_.Wheel(event, options_.rowHeight);
  const KvPoint point = UI_FromGlobal(event.position);
  const int index = UI_GetBounds().Contains(point) ? RowAt(point.y) : -1;
  Highlight(index);
  // A row with a submenu opens it on mere hovering; other rows wait for the button's release.
  if (event.action == Action::kUp || (IsChoosable(index) && !items_[index].submenu.empty())) Choose(index);
  return true;
}

bool UI_Menu::UI_DoKeyboardEvent(const KeyEvent& event) {
  const auto page = static_cast<int>(UI_GetBounds().Height() / options_.rowHeight);
  const auto count = static_cast<int>(items_.size());
  const bool hasSubmenu = highlighted_ >= 0 && !items_[highlighted_].submenu.empty();
  switch (event.key) {
    case Key::kUp: Step(-1); break;
    case Key::kDown: Step(1); break;
    case Key::kPageUp: Step(-page); break;
    case Key::kPageDown: Step(page); break;
    case Key::kHome: Step(-count - 1); break;
    case Key::kEnd: Step(count); break;
    case Key::kReturn: Choose(highlighted_); break;
    case Key::kEscape: Dismiss(); break;
    case Key::kRight:
      if (hasSubmenu) OpenSubmenu(highlighted_);
      break;
    case Key::kLeft:
      // Left closes a submenu only; a menu without a parent stays open.
      if (!parentMenu_.expired()) Close();
      break;
    default:
      if (!event.text.empty()) JumpTo(event.text);
  }
  return true;
}

void UI_Menu::UI_Draw(Painter& painter) {
  const KvRect clip = painter.GetClip();
  // Only rows that touch the clip are drawn, so the cost does not grow with the length of the
  // list.
  for (int index = std::max(RowAt(clip.top), 0); index < std::ssize(items_) && RowRect(index).top < clip.bottom;
       ++index) {
    const KvRect row = RowRect(index);
    const auto saved = painter.Save();
    painter.Clip(row);
    // Each row is drawn as if it began at the origin, and both DrawRow and a custom `drawRow` get
    // such a rectangle.
    painter.Translate(row.Origin());
    options_.drawRow ? options_.drawRow(painter, index, row.MovedTo({}), index == highlighted_)
                     : DrawRow(painter, index, row.MovedTo({}));
  }
}

void UI_Menu::DrawRow(Painter& painter, int index, const KvRect& row) const {
  const MenuItem& item = items_[index];
  if (item.IsSeparator())
    return painter.FillRect(KvRect::At(kGap, std::floor(row.Center().y), row.Width() - 2 * kGap, 1), theme::kDivider);

  const KvColor ink = item.enabled ? theme::kText : theme::kTextDisabled;
  if (index == highlighted_) painter.FillRect(row.Inset(kPadding, 0), theme::kHighlight, theme::kCornerRadius);
  if (item.checked != TriState::kOff)
    painter.DrawIcon(item.checked == TriState::kOn ? "check" : "dash", {kPadding, 0, kMarkWidth, row.bottom}, ink);
  if (!item.submenu.empty()) painter.DrawIcon("chevron-right", {row.right - kMarkWidth, 0, row.right, row.bottom}, ink);

  KvRect label{kMarkWidth, 0, row.right - 2 * kGap, row.bottom};
  if (item.picture) {
    item.picture(painter, KvRect::At(label.left, 0, kPictureWidth, row.Height()).Inset(0, kGap - 2));
    label.left += kPictureWidth + kGap;
  }
  painter.DrawText(item.text, label, item.fontStyle.Of({.color = ink}));
  painter.DrawText(item.shortcut, label, {.color = item.enabled ? theme::kTextMuted : ink, .align = Align::kRight});
}

std::vector<std::string> UI_Menu::UI_Describe() const {
  std::vector<std::string> lines;
  lines.reserve(items_.size());
  for (const MenuItem& item : items_) lines.push_back(item.text.Translated().Utf8());
  return lines;
}

std::optional<UI_Node::ItemPlace> UI_Menu::UI_RevealItem(const std::string& text) {
  const auto found =
      std::ranges::find(items_, KvString(text), [](const MenuItem& item) { return item.text.Translated(); });
  if (found == items_.end()) return std::nullopt;
  const int index = found - items_.begin();
  // Scrolls before asking for the row's rectangle, which depends on the offset.
  scrollBar_.Reveal(tops_[index], tops_[index + 1]);
  return ItemPlace{RowRect(index).MovedBy(UI_GetGlobalRect().Origin())};
}

}  // namespace qynui

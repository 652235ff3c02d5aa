/*
 * Keeps the stack as a std::list, bottom to top, and mIndex maps each id to its list node, so an
 * event updates one window without a search. Splices reorder the list without invalidating the
 * stored iterators. reset() fills both from a full listing, the event methods keep them in step,
 * and erase() removes a window from both together with its holder entry. Following and
 * announcements are kept apart from the stack and last until destroyed() or unfollow().
 * beneathFollowed and showingIn walk the list top down, subtracting each counted window's area
 * from a region still open.
 */
#include "platform/X11WindowStack.h"

#include <iterator>

namespace vesk {

void X11WindowStack::reset(const std::vector<Window> &bottomToTop,
                           const std::unordered_map<unsigned long, unsigned long> &holdersOfOurs) {
  mStack.clear();
  mIndex.clear();
  for (const Window &window : bottomToTop) {
    // A duplicate id keeps its first occurrence, so each id has exactly one node.
    if (mIndex.contains(window.id)) continue;
    mIndex.emplace(window.id, mStack.insert(mStack.end(), window));
  }
  // Holders are replaced wholesale, while follow state and announcements carry over a reset.
  mHeld = holdersOfOurs;
}

X11WindowStack::Window *X11WindowStack::find(unsigned long window) {
  const auto found = mIndex.find(window);
  // The pointer is to the list node and stays valid until that window is erased.
  return found == mIndex.end() ? nullptr : &*found->second;
}

void X11WindowStack::erase(unsigned long window) {
  const auto found = mIndex.find(window);
  if (found == mIndex.end()) return;
  mStack.erase(found->second);
  mIndex.erase(found);
  // A window that leaves the stack no longer holds one of ours.
  mHeld.erase(window);
}

void X11WindowStack::created(unsigned long window, const QRect &area) {
  // A repeated create first drops the old node, so the window ends on top, unmapped, with the new
  // area.
  erase(window);
  mIndex.emplace(window, mStack.insert(mStack.end(), Window{.id = window, .area = area}));
}

void X11WindowStack::destroyed(unsigned long window) {
  erase(window);
  // Also ends following and drops any announcement, which erase alone keeps for a window that only
  // left the root by reparenting.
  mFollowed.erase(window);
  mAnnounced.erase(window);
}

void X11WindowStack::mapped(unsigned long window) {
  Window *found = find(window);
  if (!found) return;
  found->mapped = true;
  // Ours is on the screen now, where the server says it is.
  mAnnounced.erase(oursIn(window));
}

void X11WindowStack::unmapped(unsigned long window) {
  if (Window *found = find(window)) found->mapped = false;
}

void X11WindowStack::configured(unsigned long window, const QRect &area, unsigned long above) {
  const auto found = mIndex.find(window);
  if (found == mIndex.end()) return;
  found->second->area = area;
  const auto sibling = mIndex.find(above);
  const Place to =
      (above == 0 || sibling == mIndex.end()) ? mStack.begin() : std::next(sibling->second);
  // splice moves the node itself, so the iterator in mIndex stays valid.
  if (to != found->second) mStack.splice(to, mStack, found->second);
}

void X11WindowStack::moved(unsigned long window, QPoint topLeft) {
  if (Window *found = find(window)) found->area.moveTopLeft(topLeft);
}

void X11WindowStack::circulated(unsigned long window, bool onTop) {
  const auto found = mIndex.find(window);
  if (found == mIndex.end()) return;
  // The list's end is the top, its beginning the bottom.
  mStack.splice(onTop ? mStack.end() : mStack.begin(), mStack, found->second);
}

void X11WindowStack::reparented(unsigned long window, unsigned long parent, QPoint at,
                                unsigned long root) {
  // A window reparented back to the root enters as new, on top and unmapped, with an empty size
  // until resized().
  if (parent == root) {
    created(window, QRect(at, QSize()));
    return;
  }
  erase(window);
  // Only a parent that is itself a root child in the stack is recorded as holding ours; ours
  // nested deeper, as in a wrapper inside a frame, is not.
  if (isOurs(window) && mIndex.contains(parent)) mHeld[parent] = window;
}

void X11WindowStack::resized(unsigned long window, const QRect &area) {
  if (Window *found = find(window)) found->area = area;
}

void X11WindowStack::kindKnown(unsigned long window, Kind kind) {
  if (Window *found = find(window)) found->kind = kind;
}

void X11WindowStack::follow(unsigned long ours, std::optional<QRect> announced) {
  mFollowed.insert(ours);
  if (announced) {
    // The announcement is replaced, or cleared when none is given, so a later follow without an
    // area stops counting the old one.
    mAnnounced[ours] = *announced;
  } else {
    mAnnounced.erase(ours);
  }
}

void X11WindowStack::unfollow(unsigned long ours) {
  mFollowed.erase(ours);
  mAnnounced.erase(ours);
}

void X11WindowStack::withdrawAnnouncement(unsigned long ours) { mAnnounced.erase(ours); }

bool X11WindowStack::isOursOrHolder(unsigned long window) const {
  return isOurs(window) || mHeld.contains(window);
}

unsigned long X11WindowStack::oursIn(unsigned long window) const {
  if (isOurs(window)) return window;
  const auto held = mHeld.find(window);
  return held == mHeld.end() ? 0 : held->second;
}

std::unordered_set<unsigned long> X11WindowStack::beneathFollowed() const {
  std::unordered_set<unsigned long> beneath;
  // Where a followed window of ours shows (or is about to), and no other program's window has
  // been met beneath it yet, going down.
  QRegion open;
  // Announced areas are opened first, as though they lay above the whole stack.
  for (const auto &[ours, area] : mAnnounced) {
    if (mFollowed.contains(ours)) open += area;
  }
  for (auto window = mStack.rbegin(); window != mStack.rend(); ++window) {
    if (!window->mapped) continue;
    if (isOursOrHolder(window->id)) {
      // The program's own windows are painted again by the program; they cover nothing here.
      if (mFollowed.contains(oursIn(window->id))) open += window->area;
      continue;
    }
    // InputOnly windows cover nothing. A window meeting open area is counted, and its area is then
    // closed so lower windows it hides are not. For example, with ours open at (0,0) 100×100, a
    // window at (50,0) 100×100 beneath it is counted and leaves (0,0) 50×100 open.
    if (window->kind == Kind::NoDrawing || !open.intersects(window->area)) continue;
    beneath.insert(window->id);
    open -= window->area;
  }
  return beneath;
}

std::vector<unsigned long> X11WindowStack::showingIn(const QRegion &area) const {
  std::vector<unsigned long> showing;
  QRegion open = area;
  // The walk stops early once the area is fully covered.
  for (auto window = mStack.rbegin(); window != mStack.rend() && !open.isEmpty(); ++window) {
    if (!window->mapped || isOursOrHolder(window->id) || window->kind == Kind::NoDrawing ||
        !open.intersects(window->area)) {
      continue;
    }
    showing.push_back(window->id);
    open -= window->area;
  }
  return showing;
}

}  // namespace vesk

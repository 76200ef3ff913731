/*
 * Reduces a change to one run of replaced lines and moves it between two stacks. record compares
 * the documents before and after and pushes a step on done_; undo moves the newest step to
 * undone_, redo moves it back. Steps address lines by index, so they fit only if every change in
 * between went through record.
 */
#include "rir/undo.h"

#include <algorithm>

namespace tola::rir {

void UndoHistory::record(const Document& before, EditorPlace place_before, const Document& after,
                         EditorPlace place_after) {
  const std::vector<std::string>& a = before.lines;
  const std::vector<std::string>& b = after.lines;
  if (a == b && before.decl_boundary == after.decl_boundary && before.kind == after.kind) return;
  // The lines that differ: what lies between the common beginning and the common end.
  std::size_t first = 0;
  while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;
  std::size_t tail = 0;
  // The bounds leave out the common beginning, so no line counts twice. From {x, x} to {x}, first
  // is 1 and tail stays 0: one x removed, none inserted.
  while (tail < a.size() - first && tail < b.size() - first && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  Step step;
  step.first = first;
  step.removed.assign(a.begin() + static_cast<std::ptrdiff_t>(first), a.end() - static_cast<std::ptrdiff_t>(tail));
  step.inserted.assign(b.begin() + static_cast<std::ptrdiff_t>(first), b.end() - static_cast<std::ptrdiff_t>(tail));
  step.boundary_before = before.decl_boundary;
  step.boundary_after = after.decl_boundary;
  step.kind_before = before.kind;
  step.kind_after = after.kind;
  step.place_before = place_before;
  step.place_after = place_after;
  done_.push_back(std::move(step));
  if (done_.size() > depth_) done_.pop_front();
  undone_.clear();
}

void UndoHistory::replace(Document& doc, std::size_t first, std::size_t count, const std::vector<std::string>& with) {
  auto at = doc.lines.begin() + static_cast<std::ptrdiff_t>(first);
  // erase invalidates the old iterator; the one it returns marks where the new lines go, even at
  // the end.
  at = doc.lines.erase(at, at + static_cast<std::ptrdiff_t>(count));
  doc.lines.insert(at, with.begin(), with.end());
}

std::optional<EditorPlace> UndoHistory::undo(Document& doc) {
  if (done_.empty()) return std::nullopt;
  Step step = std::move(done_.back());
  done_.pop_back();
  // The document now holds the inserted lines at first, so their number is what gets erased.
  replace(doc, step.first, step.inserted.size(), step.removed);
  doc.decl_boundary = step.boundary_before;
  doc.kind = step.kind_before;
  const EditorPlace place = step.place_before;
  undone_.push_back(std::move(step));
  return place;
}

std::optional<EditorPlace> UndoHistory::redo(Document& doc) {
  if (undone_.empty()) return std::nullopt;
  Step step = std::move(undone_.back());
  undone_.pop_back();
  replace(doc, step.first, step.removed.size(), step.inserted);
  doc.decl_boundary = step.boundary_after;
  doc.kind = step.kind_after;
  const EditorPlace place = step.place_after;
  done_.push_back(std::move(step));
  return place;
}

}  // namespace tola::rir

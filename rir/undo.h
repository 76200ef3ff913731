// The undo history of the R.I.R. editor: every change of the document (a template
// expanded or deleted, a phrase filled or changed, a comment line inserted), kept as
// the lines it replaced and the lines it put in, with where the cursor stood before and
// after it, so that Ctrl+Z takes it back and Ctrl+Y makes it again.
#pragma once
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "rir/document.h"

namespace tola::rir {

// Where the editor's cursor stands: the document line, its screen row, its column.
struct EditorPlace {
  int line = 1, row = 6, col = 1;
};

class UndoHistory {
 public:
  static constexpr std::size_t default_depth = 200;
  explicit UndoHistory(std::size_t depth = default_depth) : depth_(depth) {}

  // The change from before to after (nothing when they are the same). A new change
  // forgets what was undone; beyond the depth the oldest change is forgotten.
  void record(const Document& before, EditorPlace place_before, const Document& after, EditorPlace place_after);

  // Takes the last change back in doc (or makes the last undone one again): the place
  // to put the cursor, nothing when there is no such change.
  std::optional<EditorPlace> undo(Document& doc);
  std::optional<EditorPlace> redo(Document& doc);

  std::size_t undo_steps() const { return done_.size(); }
  std::size_t redo_steps() const { return undone_.size(); }

 private:
  struct Step {
    std::size_t first = 0;  // index of the first changed line
    std::vector<std::string> removed, inserted;
    int boundary_before = 0, boundary_after = 0;
    DocKind kind_before = DocKind::library, kind_after = DocKind::library;
    EditorPlace place_before, place_after;
  };
  static void replace(Document& doc, std::size_t first, std::size_t count, const std::vector<std::string>& with);

  std::size_t depth_;
  std::deque<Step> done_;
  std::vector<Step> undone_;
};

}  // namespace tola::rir

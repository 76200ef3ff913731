// Tables of the statement translators for one compilation (control structures,
// procedures, input/output, exceptions). Part of the Compiler as member `st`.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace tola {

inline constexpr int max_procedures = 50;

struct CallFixup {
  int entry = 0;  // the entry holding "GOSUB 32767"
  int proc = 0;   // 1-based procedure number
};

struct StatementState {
  // Procedures, 1-based (index 0 unused).
  std::array<std::string, max_procedures + 1> proc_names{};  // name, "(" appended with parameters
  int proc_count = 0;
  std::array<int, max_procedures + 1> proc_start{};          // PROCEDURE entry; 32766 while FORWARD
  std::array<bool, max_procedures + 1> proc_used{};
  std::vector<CallFixup> call_fixups;
  bool in_block = false;
};

}  // namespace tola

// Tables of the statement translators for one compilation (control structures,
// procedures, input/output, exceptions). Part of the Compiler as member `st`.
//
// Every table is fixed-size. Levels and procedure numbers are 1-based (row 0 unused);
// a counter may rise above its table after a limit error, so every reader checks the
// counter against the table size before it indexes.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "console/bounded_table.h"

namespace tola {

inline constexpr int max_procedures = 50;
inline constexpr int max_loop_depth = 8;       // open FOR, WHILE, REPEAT or IF of one kind
inline constexpr int max_case_depth = 5;       // open CASE structures
inline constexpr int max_label_ends = 15;      // "END ->" entries in one CASE
inline constexpr int max_pending_exits = 30;   // exit_list rows 0..30
inline constexpr int max_params = 10;          // parameters on one side of a procedure
inline constexpr int max_forward_calls = 100;  // rows of call_fixups

// Sides of a parameter list: inputs stand before "->", outputs after it.
inline constexpr int output_side = 0;
inline constexpr int input_side = 1;

struct CallFixup {
  int entry = 0;  // the entry holding "GOSUB 32767"
  int proc = 0;   // 1-based procedure number
  std::string source;  // the call as written, for the listing of a never-defined procedure
};

// One open FOR loop.
struct ForLevel {
  std::string body_start;  // number form of the entry after the FOR entry
  std::string variable;
  std::string start;
  std::string limit;
  std::string step;
};

// One pending EXIT jump.
struct PendingExit {
  int loop_code = 0;  // 10 x structure code + depth of that kind
  int entry = 0;      // the EXIT entry, completed by the loop's closing entry
};

struct StatementState {
  // ---- control structures (levels 1..max) -------------------------------------------------
  int for_depth = 0;
  BoundedTable<ForLevel, max_loop_depth + 1> for_stack{};
  int while_depth = 0;
  BoundedTable<int, max_loop_depth + 1> while_lines{};   // the WHILE entry
  int repeat_depth = 0;
  BoundedTable<int, max_loop_depth + 1> repeat_lines{};  // first entry of the loop body
  int if_depth = 0;
  BoundedTable<int, max_loop_depth + 1> if_lines{};      // entry whose forward jump is open
  BoundedTable<bool, max_loop_depth + 1> if_then_seen{};
  BoundedTable<bool, max_loop_depth + 1> if_else_seen{};
  int case_depth = 0;
  BoundedTable<std::string, max_case_depth + 1> case_selector{};
  BoundedTable<int, max_case_depth + 1> case_label_count{};
  BoundedTable<BoundedTable<int, max_label_ends + 1>, max_case_depth + 1> case_end_jumps{};
  BoundedTable<int, max_case_depth + 1> case_last_label{};
  BoundedTable<bool, max_case_depth + 1> case_in_label{};
  BoundedTable<bool, max_case_depth + 1> case_otherwise{};
  BoundedTable<PendingExit, max_pending_exits + 1> exit_list{};
  int exit_count = 0;

  // ---- procedures (1..max_procedures) --------------------------------------------------------
  BoundedTable<std::string, max_procedures + 1> proc_names{};  // name, "(" appended with parameters
  int proc_count = 0;
  BoundedTable<int, max_procedures + 1> proc_start{};          // PROCEDURE entry; 32766 while FORWARD
  BoundedTable<bool, max_procedures + 1> proc_used{};
  // proc_params[p][side][position]: formal parameters, positions filled from 0.
  using ParamList = BoundedTable<BoundedTable<std::string, max_params>, 2>;
  BoundedTable<ParamList, max_procedures + 1> proc_params{};
  ParamList call_args{};    // actual parameters of the call being translated
  std::string call_text;    // T-Code of the call being built
  std::vector<CallFixup> call_fixups;  // at most max_forward_calls rows
  bool in_block = false;    // inside a PROCEDURE or the EXCEPTION block

  // ---- input/output ----------------------------------------------------------------------------
  std::string seek_channel;
  std::string seek_record;
  bool record_lengths_used = false;  // a random OPEN or a SEEK was translated
};

}  // namespace tola

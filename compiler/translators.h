// The statement translators of the control structures, procedures and functions,
// input/output and system statements, and the exception block. Each translates
// entry c.entry_index in place; the translation loop then advances to the next entry.
// A translator that consumes further entries leaves c.entry_index on the last one.
#pragma once

namespace tola {

struct Compiler;

// Control structures.
void translate_case_label_end(Compiler& c);  // "END ->"
void translate_case_label(Compiler& c);      // ends with "->"
void translate_case(Compiler& c);            // "CASE ..."
void translate_end_case(Compiler& c);
void translate_otherwise(Compiler& c);
void translate_while(Compiler& c);
void translate_end_while(Compiler& c);
void translate_repeat(Compiler& c);
void translate_until(Compiler& c);
void translate_if(Compiler& c);
void translate_then(Compiler& c);
void translate_else(Compiler& c);
void translate_end_if(Compiler& c);
void translate_exit(Compiler& c);            // "EXIT" and "EXIT IF ..."
void translate_for(Compiler& c);
void translate_end_for(Compiler& c);

// Procedures and functions.
void translate_procedure(Compiler& c);       // "PROCEDURE ..." heading
void translate_end_procedure(Compiler& c);
void translate_procedure_call(Compiler& c, int proc);  // proc: 1-based procedure number
void translate_function(Compiler& c);        // "FUNCTION ..." over its entries

// Input/output and system statements.
void translate_chain(Compiler& c);
void translate_read(Compiler& c);
void translate_get(Compiler& c);
void translate_close(Compiler& c);
void translate_call(Compiler& c);            // "CALL(" machine-code call
void translate_poke(Compiler& c);
void translate_open(Compiler& c);
void translate_print(Compiler& c);           // "PRINT(" ...
void translate_data(Compiler& c);
void translate_seek(Compiler& c);
void translate_input(Compiler& c);
void check_assignment(Compiler& c);

// Exceptions.
void translate_exception(Compiler& c);
void translate_end_exception(Compiler& c);

// End-of-pass checks of the statement translators (for example calls of procedures
// declared FORWARD and never defined); run before the pending calls are completed.
void finish_statements(Compiler& c);
// Dimensions the record-length array on the first line when random files are used.
void finish_record_lengths(Compiler& c);

}  // namespace tola

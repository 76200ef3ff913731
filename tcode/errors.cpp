// The messages of the dialect's errors, and raising one.
#include "tcode/errors.h"

namespace tola::tcode {

std::string error_message(int code) {
  switch (code) {
    case 1: return "NEXT without FOR";
    case 2: return "Syntax error";
    case 3: return "RETURN without GOSUB";
    case 4: return "Out of DATA";
    case 5: return "Illegal function call";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 8: return "Undefined line number";
    case 9: return "Subscript out of range";
    case 10: return "Duplicate Definition";
    case 11: return "Division by zero";
    case 12: return "Illegal direct";
    case 13: return "Type mismatch";
    case 14: return "Out of string space";
    case 15: return "String too long";
    case 16: return "String formula too complex";
    case 17: return "Can't continue";
    case 18: return "Undefined user function";
    case 19: return "No RESUME";
    case 20: return "RESUME without error";
    case 22: return "Missing operand";
    case 23: return "Line buffer overflow";
    case 24: return "Device Timeout";
    case 25: return "Device Fault";
    case 26: return "FOR without NEXT";
    case 27: return "Out of paper";
    case 29: return "WHILE without WEND";
    case 30: return "WEND without WHILE";
    case 50: return "FIELD overflow";
    case 51: return "Internal error";
    case 52: return "Bad file number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O Error";
    case 58: return "File already exists";
    case 61: return "Disk full";
    case 62: return "Input past end";
    case 63: return "Bad record number";
    case 64: return "Bad file name";
    case 66: return "Direct statement in file";
    case 67: return "Too many files";
    case 68: return "Device Unavailable";
    case 70: return "Permission Denied";
    case 71: return "Disk not Ready";
    case 72: return "Disk media error";
    case 74: return "Rename across disks";
    case 75: return "Path/File Access Error";
    case 76: return "Path not found";
    default: return "Unprintable error";
  }
}

void raise(int code) { throw Failure(code); }

}  // namespace tola::tcode

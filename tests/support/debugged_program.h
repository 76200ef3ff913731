// The program the debugger's tests walk, in a terminal and over a scripted console: a
// loop, a procedure called once, a line printed. The comments number its lines, which
// the tests name as the places the run stops.
#pragma once
#include <string>

namespace tola::testing_support {

inline const std::string passi =
    "PROGRAM PASSI\r\n"             // 1
    "PROCEDURE DOPPIO(X->Y)\r\n"    // 2
    "Y=X*2\r\n"                     // 3
    "END PROCEDURE\r\n"             // 4
    "BEGIN\r\n"                     // 5
    "S=0\r\n"                       // 6
    "FOR I=1 TO 3\r\n"              // 7
    "S=S+I\r\n"                     // 8
    "END FOR\r\n"                   // 9
    "DOPPIO(S->D)\r\n"              // 10
    "PRINT(\"D =\";D)\r\n"          // 11
    "END PROGRAM\r\n";              // 12

}  // namespace tola::testing_support

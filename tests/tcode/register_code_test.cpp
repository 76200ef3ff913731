// The register code against the reference way of running: small programs of the forms
// it compiles, each run both ways and compared (output, error and line, variables).
// The cases are those where a typed instruction could part from the tree evaluator.
#include <gtest/gtest.h>

#include "differential.h"

namespace {

struct Case {
  const char* name;
  const char* program;
};

const Case cases[] = {
    // a constant -0 stored into an integer becomes 0
    {"minus_zero_integer", "10 B%=-0:DIM A%(2):A%(1)=-0:C#=-0:D=-0"},
    // built-in functions whose result is not single: the operation above them is typed
    // by what they return (CDBL is double, so -CDBL(1D+100) is no overflow)
    {"double_builtin", "10 E#=1D+100:IF -CDBL(E#) THEN PRINT \"Y\"\n20 X=1:Y#=CDBL(X)/3:Z#=CDBL(X)/3#:PRINT Y#;Z#"},
    {"val_type", "10 A#=VAL(\"1.1#\")*3:B=VAL(\"1.1\")*3:C#=VAL(\"1D+200\")*2:PRINT A#;B;C#"},
    // integer operations past 16 bits give the single value; stored back they overflow
    {"integer_overflow", "10 ON ERROR GOTO 90:A%=32767:B%=A%+A%-A%:C=A%*A%:D=A%*A%-A%*A%+1\n"
                         "20 E%=A%+1\n30 PRINT B%;C;D:END\n90 PRINT ERR;ERL:RESUME NEXT"},
    {"negate_integer", "10 A%=-32768:B=-A%:C%=ABS(A%+0)\n20 PRINT B"},
    // stores to single: a double past the single range is error 6
    {"single_store", "10 ON ERROR GOTO 90:X#=1D+300:S=X#:DIM A(3):A(1)=X#:S=S+X#\n20 END\n90 PRINT ERR;ERL:RESUME NEXT"},
    // elements: out of range, arrays of another rank, arrays used before DIM
    {"elements", "10 ON ERROR GOTO 90:DIM A(5),M(2,2):J=5:A(J)=1:X=A(J+1):A(J+1)=2\n"
                 "20 Y=B(3):B(4)=B(3)+1:Z=M(1):M(1,2)=3:W=M(2,2)+M(3,1)\n30 PRINT X;Y;Z;W:END\n"
                 "90 PRINT ERR;ERL:RESUME NEXT"},
    {"element_subscripts_round", "10 DIM A(5):FOR I=0 TO 5:A(I)=I:NEXT:J=1.5:K=2.5:PRINT A(J);A(K);A(J+1);A(-0.4)"},
    // the shape of an array as the element instructions see it: made again with another
    // rank after ERASE, subscripts that are fractions, negative, past 32 bits, no number
    {"element_shapes", "10 ON ERROR GOTO 90:DIM A(4):A(2)=5:ERASE A:DIM A(2,3):A(1,2)=7:X=A(1.5,1.6):Y=A(2)\n"
                       "20 ERASE A:DIM A(6):I=6:A(I)=1:Z=A(I)+A(2):M=1E+10:W=A(M):A(-M)=1:A(-0.5)=3\n"
                       "30 N$=MKS$(0):MID$(N$,1)=CHR$(0)+CHR$(0)+CHR$(192)+CHR$(127):Q=CVS(N$):V=A(Q):A(Q)=1\n"
                       "40 DIM B(3,3):B(-0.4,2.5)=4:R=B(0,3):S=B(M,1):B(1,-M)=1:PRINT X;Y;Z;W;A(0);R:END\n"
                       "90 PRINT ERR;ERL:RESUME NEXT"},
    // jumps back by GOTO and IF, returns of a GOSUB made by ON GOSUB and left by RETURN n
    {"jumps_back_and_returns", "10 I=0\n20 I=I+1:IF I<4 GOTO 20\n30 IF NOT (I>=7) THEN I=I+1:GOTO 30\n"
                               "40 K=1:ON K GOSUB 80:PRINT I;J:GOSUB 85:PRINT J\n50 J=J+1:IF J<9 THEN GOTO 50\n"
                               "60 PRINT J:END\n80 J=J+10:RETURN\n85 GOSUB 80:RETURN 60"},
    // division by zero, IDIV and MOD on 16 bits, powers
    {"division", "10 ON ERROR GOTO 90:Z=0:A=1/Z:B=5\\Z:C=7 MOD Z:D=0^-1:E=(-8)^(1/3)\n20 F=40000\\2\n"
                 "30 PRINT A;B;C;D;E:END\n90 PRINT ERR;ERL:RESUME NEXT"},
    // IF with comparisons, negated (IF NOT), and plain truth values
    {"branches", "10 X=1:Y=2\n20 IF X<Y THEN PRINT 1\n30 IF NOT (X>=Y) THEN PRINT 2\n40 IF X THEN PRINT 3\n"
                 "50 IF NOT X THEN PRINT 4\n60 IF X=1 AND Y=2 THEN PRINT 5\n70 IF \"A\"<\"B\" THEN PRINT 6"},
    // a jump to a line that does not exist is error 8 only when taken
    {"missing_target", "10 ON ERROR GOTO 90:X=1:IF X>2 GOTO 55\n20 IF X<2 GOTO 55\n30 GOTO 55\n40 GOSUB 55\n"
                       "50 END\n90 PRINT ERR;ERL:RESUME NEXT"},
    // GOSUB/RETURN, RETURN without GOSUB, FOR loops closed by RETURN
    {"subroutines", "10 ON ERROR GOTO 90:FOR I=1 TO 3:GOSUB 50:NEXT:RETURN\n20 PRINT S:END\n"
                    "50 FOR J=1 TO 2:S=S+I*J:IF J=2 THEN RETURN\n60 NEXT:RETURN\n90 PRINT ERR;ERL:RESUME NEXT"},
    // the compiled FOR tail, the step test with a step variable, WHILE and WEND
    {"loops", "10 I=1\n20 S=S+I:I=I+1:IF (I<=10 AND 1>=0) OR (I>=10 AND 1<0) GOTO 20\n"
              "30 ST=-2:I=10\n40 T=T+I:I=I+ST:IF (I<=1 AND ST>=0) OR (I>=1 AND ST<0) GOTO 40\n"
              "50 WHILE K<5:K=K+1:WEND:PRINT S;T;I;K"},
    // X+Y*Z as one instruction: the product's overflow comes first, then the sum's; an
    // integer product is not fused; Y*Z+c with the product first
    {"multiply_add", "10 ON ERROR GOTO 90:X=1:I=3:X=X+I*2:Y=3E+38:Z=Y+Y*2:Z=-Y+Y*1:W=I*I+X:V=I*0.1+0.2\n"
                     "20 A%=300:B=X+A%*A%:C=X+A%*300:S=0:S=S+I*1.1:S=S+Y*Y:D#=X+I*2:PRINT X;Z;W;V;B;C;S;D#:END\n"
                     "90 PRINT ERR;ERL:RESUME NEXT"},
    // two elements compared by the jump: arrays not dimensioned yet, of another rank,
    // subscripts rounded or out of range (the left side's error first), the sum J+c overflowing
    {"compare_elements", "10 ON ERROR GOTO 90:DIM A(5),M(2,2):FOR I=0 TO 5:A(I)=6-I:NEXT:J=1:K=2.5\n"
                         "20 IF NOT (A(J)>A(J+1)) GOTO 30\n25 PRINT 1;\n30 IF A(J)<A(K) GOTO 40\n35 PRINT 2;\n"
                         "40 IF B(J)>B(J+1) GOTO 45\n42 PRINT 3;\n45 IF NOT (A(K)<B(3)) GOTO 50\n47 PRINT 4;\n"
                         "50 IF M(J)>A(J+1) GOTO 55\n52 PRINT 5;\n55 IF A(-1)>A(J+1E+38) GOTO 60\n57 PRINT 6;\n"
                         "60 IF A(J)>A(J+1E+38) GOTO 65\n62 PRINT 7;\n65 IF A(0.5)<A(J+5) THEN PRINT 8;\n"
                         "70 IF A(J)>A(J+9) GOTO 75\n72 PRINT 9;\n75 J=J+1:IF A(J)<A(J+1) GOTO 80 ELSE IF J<4 GOTO 75\n"
                         "80 PRINT J:END\n90 PRINT ERR;ERL;:RESUME NEXT"},
    // LET of a single variable from another: no number (a FOR's start from CVS) is error 6
    {"single_move", "10 ON ERROR GOTO 90:N$=MKS$(0):MID$(N$,1)=CHR$(0)+CHR$(0)+CHR$(192)+CHR$(127)\n"
                    "20 X=2.5:Y=X:X=X:FOR Z=CVS(N$) TO 1:Y=Z:Z=Z:NEXT:PRINT Y:END\n90 PRINT ERR;ERL:RESUME NEXT"},
    // INT(X/Y) and X-INT(X/Y)*Y: a zero divisor, negative and integer operands, quotients
    // and products past the single range, and forms that only look alike
    {"floor_quotient", "10 ON ERROR GOTO 90:X=-7.5:Y=2:Z=0:A%=-7:B=3E+38\n"
                       "20 P=INT(X/Y):Q=X-INT(X/Y)*Y:R=X-INT(X/Z)*Z:S=INT(X/Z):T=A%-INT(A%/3)*3:U=INT(A%/-2)\n"
                       "30 V=B-INT(B/0.5)*0.5:W=B-INT(B/Y)*Y:K=X-INT(Y/X)*X:L=X-INT(X/Y)*2:M=INT(B/1E-10)\n"
                       "40 N#=1D+30:O=N#-INT(N#/3)*3:C=-0.5-INT(-0.5/1)*1:PRINT P;Q;T;U;W;K;L;O;C:END\n"
                       "90 PRINT ERR;ERL:RESUME NEXT"},
    // a counter's step and a subscript J+c: sums that are no single value (rounded), past
    // the single range, a FOR whose start is no number
    {"counter_sums", "10 ON ERROR GOTO 90:N$=MKS$(0):MID$(N$,1)=CHR$(0)+CHR$(0)+CHR$(192)+CHR$(127):DIM A(5)\n"
                     "20 X=16777216!:X=X+1:Y=0.1:Y=Y+0.2:B=3.4E+38:B=B+3.4E+38:J=0.25:A(J+1.5)=4:P=A(J+1.5)\n"
                     "30 FOR Z=CVS(N$) TO 1:Z=Z+1:Q=A(Z+1):A(Z+1)=1:IF A(1)>A(Z+1) THEN PRINT \"?\"\n"
                     "40 NEXT:I=1\n50 I=I+0.5:IF (I<=2 AND 0.5>=0) OR (I>=2 AND 0.5<0) GOTO 50\n"
                     "60 PRINT X;Y;B;P;I:END\n90 PRINT ERR;ERL:RESUME NEXT"},
    // the step and test against a limit N-I: an error in the limit is the IF's (RESUME NEXT
    // goes past the IF once), a jump to the IF's line, a negative step, the loop left
    {"step_difference", "10 ON ERROR GOTO 90:N=5:I=2:J=0\n20 J=J+1:IF (J<=N-I AND 1>=0) OR (J>=N-I AND 1<0) GOTO 20\n"
                        "30 B=3.4E+38:C=-3.4E+38:K=0\n40 K=K+1:IF (K<=B-C AND 1>=0) OR (K>=B-C AND 1<0) GOTO 40\n"
                        "45 Q=3.4E+38\n47 Q=Q+3.4E+38:IF (Q<=N-I AND 1>=0) OR (Q>=N-I AND 1<0) GOTO 47\n"
                        "50 L=10\n60 L=L-2:IF (L<=N-1 AND -2>=0) OR (L>=N-1 AND -2<0) GOTO 60\n"
                        "70 IF M<2 THEN M=M+1:GOTO 80 ELSE PRINT J;K;L;M:END\n"
                        "80 J=J+1:IF (J<=N-I AND 1>=0) OR (J>=N-I AND 1<0) GOTO 80\n85 J=0:GOTO 70\n"
                        "90 PRINT ERR;ERL;K:RESUME NEXT"},
    // S=S+A(I): an array not dimensioned yet or of another rank, a subscript rounded or out
    // of range, the sum past the single range, an integer array
    {"add_element", "10 ON ERROR GOTO 90:DIM A(3),M(2,2),K%(2):A(1)=2.5:A(2)=3.4E+38:K%(2)=7:I=1:S=0\n"
                    "20 S=S+A(I):S=S+B(I):S=S+M(I):J=1.5:S=S+A(J):J=9:S=S+A(J):S=S+K%(2)\n"
                    "30 S=S+A(2):S=S+A(2):PRINT S:END\n90 PRINT ERR;ERL;S:RESUME NEXT"},
    // the values an error leaves: the statement's target keeps its old value
    {"error_keeps_target", "10 ON ERROR GOTO 90:X=5:X=X/0:Y%=7:Y%=Y%*10000\n20 PRINT X;Y%:END\n"
                           "90 RESUME NEXT"},
    // a user function whose parameter is a variable of the expression
    {"user_function", "10 DEF FNL(X)=X*2:X=3:Y=X+FNL(4)+X:PRINT Y;X"},
    // numbers that are no number (CVS of such bytes) stored by LET and by an element
    {"not_a_number", "10 ON ERROR GOTO 90:N$=MKS$(0):MID$(N$,1)=CHR$(0)+CHR$(0)+CHR$(192)+CHR$(127)\n"
                     "20 DIM A(2):A(1)=CVS(N$):X=A(1):Y=CVS(N$)+1:Z#=CVD(MKD$(0))\n30 END\n"
                     "90 PRINT ERR;ERL:RESUME NEXT"},
    // the compiler's copy of a whole array, FOR ZQ=0 TO n:A(ZQ)=V(ZQ):NEXT, as one block and
    // where it cannot be one: bounds past the arrays, arrays not dimensioned, conversions,
    // an open loop of the same variable, an integer variable
    {"copy_loop", "10 DIM A(5),V(5):FOR I=0 TO 5:V(I)=I*1.5:NEXT\n20 FOR ZQ=0 TO 5:A(ZQ)=V(ZQ):NEXT:PRINT A(5);ZQ\n"
                  "30 FOR ZQ=2 TO 4:A(ZQ)=A(ZQ):NEXT:FOR ZQ%=0 TO 3:A(ZQ%)=V(ZQ%):NEXT:PRINT ZQ%"},
    {"copy_loop_bounds", "10 ON ERROR GOTO 90:DIM A(3),V(5):V(3)=7:V(4)=8\n20 FOR ZQ=0 TO 5:A(ZQ)=V(ZQ):NEXT\n"
                         "30 FOR ZQ=0 TO 4:B(ZQ)=V(ZQ):NEXT:FOR ZQ=0 TO 4:C(ZQ)=W(ZQ):NEXT:PRINT A(3);B(4);ZQ:END\n"
                         "90 PRINT ERR;ERL;ZQ:RESUME NEXT"},
    {"copy_loop_conversion", "10 ON ERROR GOTO 90:DIM A(3),V#(3),K%(3):V#(2)=1D+300:V#(1)=2.5\n"
                             "20 FOR ZQ=0 TO 3:A(ZQ)=V#(ZQ):NEXT\n30 FOR ZQ=0 TO 3:K%(ZQ)=A(ZQ):NEXT:END\n"
                             "90 PRINT ERR;ERL;ZQ:RESUME NEXT"},
    {"copy_loop_open_for", "10 DIM A(3),V(3),M(2,2):V(1)=4\n20 FOR ZQ=0 TO 9:FOR J=1 TO 2\n"
                           "30 FOR ZQ=0 TO 3:A(ZQ)=V(ZQ):NEXT\n40 NEXT J:PRINT ZQ;J;A(1)\n"
                           "50 FOR ZQ=0 TO 2:M(ZQ)=V(ZQ):NEXT"},
    {"copy_loop_in_subroutine", "10 DIM A(3),V(3):V(3)=9:FOR ZQ=0 TO 1:GOSUB 50:NEXT:PRINT ZQ;A(3):END\n"
                                "50 FOR ZQ=0 TO 3:A(ZQ)=V(ZQ):NEXT:RETURN"},
    // a FOR's step and test as one instruction: an error in the step, RESUME NEXT to the
    // test alone, a jump to the line of the test, a negative step
    {"step_and_test", "10 ON ERROR GOTO 90:I=3.4E+38:N=5\n20 I=I+3.4E+38:IF (I<=N AND 1>=0) OR (I>=N AND 1<0) GOTO 20\n"
                      "30 I=1\n40 I=I+1:IF I<=N GOTO 40\n50 I=10\n60 I=I-2:IF (I<=N AND -2>=0) OR (I>=N AND -2<0) GOTO 60\n"
                      "70 IF J<2 THEN J=J+1:GOTO 80 ELSE PRINT I:END\n80 I=I+1:IF I<=N GOTO 80\n85 I=N:GOTO 70\n"
                      "90 PRINT ERR;ERL;I:RESUME NEXT"},
    // FOR and NEXT as instructions: one-line bodies, STEP of each sign and none, integer
    // and double counters, a limit that reads the variable, a loop that never runs, the
    // conversions' errors (start, limit, step), the loop of the same variable opened again,
    // NEXT of an outer variable closing the inner loops, NEXT without FOR, loops in a
    // subroutine closed by RETURN, a FOR whose NEXT does not exist
    {"for_next", "10 ON ERROR GOTO 90:FOR I=1 TO 3:S=S+I:NEXT:FOR J%=10 TO 1 STEP -3:T=T+J%:NEXT J%\n"
                 "20 FOR D#=0.1 TO 1 STEP 0.3#:U#=U#+D#:NEXT:FOR K=5 TO K+2:V=V+K:NEXT:FOR L=3 TO 1:W=1:NEXT\n"
                 "30 FOR M%=1 TO 40000:NEXT:FOR M%=32766 TO 32767:NEXT:FOR N=1 TO 2 STEP 1E+39:NEXT\n"
                 "40 FOR A=1 TO 3:FOR B=1 TO 3:FOR A=1 TO 2:C=C+1:NEXT B:NEXT A:NEXT:NEXT:PRINT C;A;B\n"
                 "50 FOR E=1 TO 2:GOSUB 80:NEXT:PRINT S;T;U#;V;W;I;J%;D#;K;L;M%;N;E;F:END\n"
                 "80 FOR F=1 TO 5:IF F=2 THEN RETURN\n85 NEXT:RETURN\n90 PRINT ERR;ERL;:RESUME NEXT"},
    // the step 1 of a FOR without STEP in a program with no constant 1 of its own, beside
    // the temporaries of an expression in the loop
    {"for_step_of_its_own", "10 FOR K=0 TO 3:X=K*2+K*3:Y=(K+2)*(K+3):PRINT X;Y;:NEXT"},
    {"for_without_next", "10 ON ERROR GOTO 90:FOR I=2 TO 1:PRINT I\n20 PRINT \"X\":END\n90 PRINT ERR;ERL:RESUME NEXT"},
    {"for_counters_no_number", "10 ON ERROR GOTO 90:N$=MKS$(0):MID$(N$,1)=CHR$(0)+CHR$(0)+CHR$(192)+CHR$(127)\n"
                               "20 FOR I=1 TO CVS(N$):PRINT I;:NEXT:FOR J=1 TO 3 STEP CVS(N$):PRINT J;:NEXT\n"
                               "30 FOR K=1 TO 3.4E+38 STEP 3E+38:P=P+1:NEXT:PRINT P;K:END\n90 PRINT ERR;ERL:RESUME NEXT"},
    // ON GOTO and ON GOSUB: k rounded, out of 1..n (goes on), past 255 or negative
    // (error 5), a target that does not exist, a return into the middle of a line
    {"on_jumps", "10 ON ERROR GOTO 90:FOR K=0 TO 3:ON K GOTO 20,30:PRINT \"N\";:GOTO 40\n20 PRINT \"A\";:GOTO 40\n"
                 "30 PRINT \"B\";\n40 NEXT:ON 1.5 GOSUB 70,80:ON 256 GOTO 20:ON -1 GOTO 20:ON 2 GOTO 20,55\n"
                 "50 X=2:ON X GOSUB 70,80,55:PRINT X:END\n70 X=7:RETURN\n80 X=8:RETURN\n90 PRINT ERR;ERL;:RESUME NEXT"},
    // conditions of NOT, AND and OR as jumps: every operand evaluated, in order, before the
    // first jump (the left error first, a user function's output), comparisons with no
    // number, string comparisons and truth values inside, and the forms that stay values
    // (AND of a number that is no truth value)
    {"logic_jumps", "10 ON ERROR GOTO 90:N$=MKS$(0):MID$(N$,1)=CHR$(0)+CHR$(0)+CHR$(192)+CHR$(127):Q=CVS(N$)\n"
                    "20 DEF FNP(X)=X+LEN(STR$(X)):A=1:B=2:Z=0:DIM V(3):V(1)=5\n"
                    "30 IF A<B AND B<A OR NOT (A=B) THEN PRINT 1;\n35 IF NOT (Q<1 OR Q>=1) AND Q<>Q THEN PRINT 2;\n"
                    "40 IF A/Z>0 AND 1/Z>0 THEN PRINT 3;\n45 IF A>0 OR B/Z>0 THEN PRINT 4;\n"
                    "50 IF \"A\"<\"B\" AND V(A)=5 AND NOT (FNP(A)<FNP(B)) THEN PRINT 5;\n55 IF A AND B<3 THEN PRINT 6;\n"
                    "60 WHILE (A<3 OR B>9) AND NOT V(A)>6:A=A+1:WEND:IF V(4)>0 OR A>40000/Z THEN PRINT 7;\n"
                    "70 IF NOT (NOT (A<B)) OR A=4 AND (B=2 OR B=3) THEN PRINT 8;\n80 PRINT A:END\n"
                    "90 PRINT ERR;ERL;:RESUME NEXT"},
    // subscripts I+c, c+I and I-c of one and two dimensions, integer and single, loads and
    // stores: sums rounded, out of range, past the single range; arrays not dimensioned or
    // of another rank (the array is looked at before the subscripts are worked out: a
    // subscript that is no number leaves an array dimensioned by its first use)
    {"element_sums", "10 ON ERROR GOTO 90:N$=MKS$(0):MID$(N$,1)=CHR$(0)+CHR$(0)+CHR$(192)+CHR$(127)\n"
                     "20 DIM A(5),M%(4,4):I=2:J%=3:M%(I-1,J%-1)=7:M%(1+I,J%)=M%(I-1,2)+1:A(I-1)=M%(3,J%):A(6-I)=A(1+I)\n"
                     "30 X=M%(I+0.25,J%-3):Y=A(I-0.5):Z=M%(I,J%+9):W=A(I-3):B=3.4E+38:V=A(B-1):A(B+B)=1\n"
                     "40 FOR K=CVS(N$) TO 1:NEXT:P=C(K+1):Q=D(1,K-1):DIM C(3),D(2,2):R=M%(I-1):S=A(I,J%-1):E(I-1,2)=5\n"
                     "50 T=M%(7-I,K-1):M%(I-9,K+1)=2:PRINT X;Y;A(1);A(4);M%(3,3);E(1,2);C(10):END\n"
                     "90 PRINT ERR;ERL;:RESUME NEXT"},
    // \ and MOD of a constant by a multiplication: every sign, the ends of the 16-bit range
    // (the dividend -32768, the divisor -32768), a divisor that rounds (2.5, -1.5), the
    // dividend's error 6 and "no number", and the divisors left to the division (1, 0)
    {"constant_divisor", "10 ON ERROR GOTO 90:N$=MKS$(0):MID$(N$,1)=CHR$(0)+CHR$(0)+CHR$(192)+CHR$(127):Q=CVS(N$)\n"
                         "20 FOR X=-32768! TO 32767 STEP 4093.7:PRINT X\\7;X MOD 7;X\\-7;X MOD -7;X MOD 2.5;X\\-1.5;\n"
                         "30 PRINT X\\-32768;X MOD -32768;X\\32767;X MOD 1;X\\1:NEXT:A=32767.5 MOD 3:B=Q MOD 3:C=Q\\9\n"
                         "40 D=7 MOD 0:E=-32768.4 \\ 2:PRINT A;B;C;E:END\n90 PRINT ERR;ERL;:RESUME NEXT"},
    // elements of three and four subscripts: rounded, out of range in each place, no
    // number, an array of another rank, one used before any DIM (dimensioned 10 each way)
    {"element_ranks", "10 ON ERROR GOTO 90:N$=MKS$(0):MID$(N$,1)=CHR$(0)+CHR$(0)+CHR$(192)+CHR$(127)\n"
                      "20 DIM T(2,3,2),Q%(1,1,1,2),U(3):I=1:J=2.5:K=2:T(I,J,K)=7:Q%(1,0,I,K)=3:X=T(1,3,2)+Q%(I,0,1,2)\n"
                      "30 Y=T(3,0,0):T(0,4,0)=1:Z=T(0,0,-1):W=U(1,1,1):U(I,I,I)=2:V=R(9,9,9):R(I,K,3)=4\n"
                      "40 FOR L=CVS(N$) TO 1:NEXT:A=T(1,L,1):T(L,1,1)=5:DIM R(2)\n50 PRINT X;T(1,3,2);R(1,2,3):END\n"
                      "90 PRINT ERR;ERL;:RESUME NEXT"},
    // single operations on floats: results at the edge of the single range and past it
    // (a double sum past it that a float sum would round down to the largest single),
    // the smallest singles, no number, -0; and the floats of variables the statement loop
    // stored (READ, INPUT by SWAP, CLEAR, a function's parameter, an error's RESUME)
    {"single_floats", "10 ON ERROR GOTO 90:X=CVS(CHR$(255)+CHR$(255)+CHR$(127)+CHR$(127)):Y=X*1:Z=X+1E+31:W=X+X\n"
                      "20 V=X*2-X:U=-X-X*1:S=1E-38:T=S/1E+05:R=T*T:P=T+T-T:N$=MKS$(0)\n"
                      "30 MID$(N$,1)=CHR$(0)+CHR$(0)+CHR$(192)+CHR$(127):Q=CVS(N$):A=Q+1:B=Q*0:C=-0:D=C*1:E=C+C:F=0/C\n"
                      "40 PRINT Y;Z;T;P;D;E:DATA 1.5,2.25:READ G,H:K=G*H+G:SWAP G,H:L=G-H:DEF FNF(G)=G*2\n"
                      "50 G=3:O=FNF(5)+G*G:I=7:J=I/0:J=J+I:PRINT K;L;O;J:CLEAR:M=G+1:PRINT M:END\n"
                      "90 PRINT ERR;ERL;:RESUME NEXT"},
    // ON GOTO and ON GOSUB of every kind of choice: whole in range, 0 and past the last
    // (on after it), fractions that round either way, -0.5, 255, 256 and negative (error
    // 5), no number, a target that is no line
    {"on_choices", "10 ON ERROR GOTO 90:N$=MKS$(0):MID$(N$,1)=CHR$(0)+CHR$(0)+CHR$(192)+CHR$(127):Q=CVS(N$)\n"
                   "20 FOR I=1 TO 12:READ K:ON K GOTO 30,40,50:PRINT \"-\";:GOTO 60\n30 PRINT \"A\";:GOTO 60\n"
                   "40 PRINT \"B\";:GOTO 60\n50 PRINT \"C\";\n60 ON K GOSUB 70,70:NEXT:ON Q GOTO 30:K=1:ON K GOSUB 99:END\n"
                   "70 PRINT K;:RETURN\n80 DATA 1,2,3,0,4,1.5,2.49,-0.5,255,256,-1,2.5\n90 PRINT ERR;ERL;:RESUME NEXT"},
    // NEXT of a loop opened at another depth of GOSUB: in a subroutine of the loop (error
    // 1), after a subroutine that left its own loop of the same variable open, and of a
    // loop a RETURN closed
    {"next_depths", "10 ON ERROR GOTO 90:FOR I=1 TO 2:GOSUB 50:PRINT I;:NEXT I:GOSUB 60:NEXT I:END\n"
                    "50 NEXT I:RETURN\n60 FOR I=7 TO 9:IF I=8 THEN RETURN\n70 NEXT I:RETURN\n90 PRINT ERR;ERL;:RESUME NEXT"},
};

class RegisterCode : public ::testing::TestWithParam<Case> {};

TEST_P(RegisterCode, RunsAsTheReference) {
  auto r = tcode_test::compare_ways(GetParam().program);
  EXPECT_TRUE(r.difference.empty()) << tcode_test::describe(r);
}

INSTANTIATE_TEST_SUITE_P(Forms, RegisterCode, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Every way back to an earlier instruction counts towards the look at the keyboard: an
// endless loop of each kind ends at the step limit, as a stop would end it.
TEST(RegisterCodeLoops, EndlessLoopsReachTheLook) {
  const char* loops[] = {
      "10 GOTO 10",
      "10 I=I+1:IF I>0 GOTO 10",
      "10 DIM A(2)\n20 IF NOT (A(1)>A(2)) GOTO 20",
      "10 I=1\n20 I=I+0:IF (I<=5 AND 0>=0) OR (I>=5 AND 0<0) GOTO 20",
      "10 GOSUB 30:GOTO 10\n30 RETURN",
      "10 WHILE 1:X=X+1:WEND",
      "10 FOR I=1 TO 2 STEP 0:NEXT",
      "10 ON 1 GOTO 10",
      "10 ON 1 GOSUB 20:GOTO 10\n20 RETURN",
  };
  for (const char* program : loops) {
    auto r = tcode_test::run_way(program, tola::tcode::Paths::fast, "", nullptr, 100000);
    EXPECT_EQ(r.status, 1) << program;
    EXPECT_EQ(r.error, 0) << program;
  }
}

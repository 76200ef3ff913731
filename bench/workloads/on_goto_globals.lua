-- True globals, as the T-Code has them: every variable global and every loop a while loop;
-- the subroutines of ON GOSUB are functions, ON GOTO a table of them.
N = io.read("*n")
X = 1; A = 7; S = 0
function OP1() A = A + X end
function OP2() A = A * 2 end
function OP3() A = A - 3 end
function OP4() A = math.floor(A / 2) end
function SUB1() if A > 30000 then A = A - 30000 end end
function SUB2() if A < 0 then A = A + 30000 end end
OPS = {OP1, OP2, OP3, OP4}
SUBS = {SUB1, SUB2}
I = 1
while I <= N do
  X = (X * 13 + 7) % 1009
  OPS[X % 4 + 1]()
  SUBS[X % 2 + 1]()
  S = S + A
  I = I + 1
end
print("RIS", S, A)

-- True globals, as the T-Code has them: every variable global, the column of each row on
-- an explicit stack, the subroutine a function without arguments.
N = io.read("*n")
Q = {}; K = {}
T = 0; R = 1
function PLACE()
  if R > N then T = T + 1; return end
  K[R] = 1
  while K[R] <= N do
    C = K[R]; I = 1
    SAFE = true
    while I < R do
      D = Q[I]; E = R - I
      if D ~= C and D - C ~= E and C - D ~= E then I = I + 1 else SAFE = false; break end
    end
    if SAFE then Q[R] = C; R = R + 1; PLACE(); R = R - 1 end
    K[R] = K[R] + 1
  end
end
PLACE()
print("RIS", T)

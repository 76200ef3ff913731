-- True globals, as the T-Code has them: every variable global and every loop a while loop;
-- the procedures take and give their values through globals.
function RESTO() R = A - math.floor(A / B) * B end
function MCD()
  while B > 0 do
    RESTO()
    A = B
    B = R
  end
  G = A
end
N = io.read("*n")
S = 0
I = 1
while I <= N do
  J = 1
  while J <= N do
    A = I; B = J
    MCD()
    if G == 1 then S = S + 1 end
    J = J + 1
  end
  I = I + 1
end
print("RIS", S)

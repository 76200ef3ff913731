-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
S = "" T = 0
I = 1
while I <= N do
  S = S .. string.char(65 + I % 26)
  if #S >= 200 then T = T + #S; S = "" end
  I = I + 1
end
print("RIS", T + #S)

-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
S = ""
I = 1
while I <= N do S = S .. string.char(65 + ((I % 26) * 7) % 26); I = I + 1 end
C = 0
K = 1
while K <= 10 do
  I = 1
  while I <= #S do
    if string.sub(S, I, I) == "A" then C = C + 1 end
    I = I + 1
  end
  K = K + 1
end
print("RIS", C)

-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
OUT = io.open("NUMERI.TXT", "w")
I = 1
while I <= N do OUT:write(" ", I, "  ", I % 97, " \r\n"); I = I + 1 end
OUT:close()
INP = io.open("NUMERI.TXT", "r")
COPY = io.open("COPIA.TXT", "w")
S = 0; L = 0
A, B = INP:read("n", "n")
while A do
  L = L + 1
  S = S + B
  COPY:write("RIGA ", L, "  ", A + B, " \r\n")
  LAST = A
  A, B = INP:read("n", "n")
end
INP:close()
COPY:close()
print("RIS", L, S, LAST)

-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
F = io.open("USCITA.TXT", "w")
I = 1
while I <= N do F:write("RIGA NUMERO ", I, " \r\n"); I = I + 1 end
F:close()
print("RIS", N)

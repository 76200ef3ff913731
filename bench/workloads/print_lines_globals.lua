-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
I = 1
while I <= N do io.write("RIGA ", I, " DI ", N, "\n"); I = I + 1 end
print("RIS", N)

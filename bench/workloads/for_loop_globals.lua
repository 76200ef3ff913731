-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
X = 0
I = 1
while I <= N do X = X + I * 2; I = I + 1 end
print("RIS", X)

-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
function DOPPIO() R = A * 2 + 1 end
X = 0
I = 1
while I <= N do A = I - math.floor(I / 100) * 100; DOPPIO(); X = X + R; I = I + 1 end
print("RIS", X)

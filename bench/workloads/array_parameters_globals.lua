-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
V = {} W = {}
K = 0
while K <= 50 do V[K] = 0; W[K] = 0; K = K + 1 end
function SOMMA()
  K = 0
  while K <= 50 do B[K] = A[K] + 1; K = K + 1 end
end
-- the T-Code copies the arrays in and out of the parameter arrays
A = {} B = {}
I = 1
while I <= N do
  ZQ = 0 while ZQ <= 50 do A[ZQ] = V[ZQ]; ZQ = ZQ + 1 end
  SOMMA()
  ZQ = 0 while ZQ <= 50 do W[ZQ] = B[ZQ]; ZQ = ZQ + 1 end
  ZQ = 0 while ZQ <= 50 do A[ZQ] = W[ZQ]; ZQ = ZQ + 1 end
  SOMMA()
  ZQ = 0 while ZQ <= 50 do V[ZQ] = B[ZQ]; ZQ = ZQ + 1 end
  I = I + 1
end
print("RIS", V[0], W[50])

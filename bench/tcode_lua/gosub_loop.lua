-- A procedure call as the compiler emits it: input copied in, GOSUB, output copied out.
N = tonumber(arg[1])
function DOPPIO()
  R = A * 2 + 1
end
X = 0
I = 1
::body::
A = I
DOPPIO()
X = X + R
I = I + 1
if (I <= N and 1 >= 0) or (I >= N and 1 < 0) then goto body end
print(X)

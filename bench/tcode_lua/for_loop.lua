-- The FOR loop as the TOLA compiler emits it, with global variables as in BASIC.
N = tonumber(arg[1])
X = 0
I = 1
::body::
X = X + I * 2
I = I + 1
if (I <= N and 1 >= 0) or (I >= N and 1 < 0) then goto body end
print(X)

-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local A, N, R, X
N = io.read("*n")
local function DOPPIO() R = A * 2 + 1 end
X = 0
for I = 1, N do A = I - math.floor(I / 100) * 100; DOPPIO(); X = X + R end
print("RIS", X)

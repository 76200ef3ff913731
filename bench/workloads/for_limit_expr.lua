-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local I, N, X
N = io.read("*n")
X = 0
I = 0
while I <= N - 1 do X = X + I * 2; I = I + 1 end
print("RIS", X)

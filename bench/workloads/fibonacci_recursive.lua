-- The idiomatic recursion: a local function with its argument and its result.
local N = io.read("*n")
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
print("RIS", fib(N))

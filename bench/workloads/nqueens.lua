-- With locals: the idiomatic Lua form, a recursive function (its globals form is
-- NAME_globals.lua).
local n = io.read("*n")
local q = {}
local function place(r)
  if r > n then return 1 end
  local found = 0
  for c = 1, n do
    local safe = true
    for i = 1, r - 1 do
      local d, e = q[i], r - i
      if not (d ~= c and d - c ~= e and c - d ~= e) then safe = false; break end
    end
    if safe then q[r] = c; found = found + place(r + 1) end
  end
  return found
end
print("RIS", place(1))

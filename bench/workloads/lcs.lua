-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local n = io.read("*n")
local m, x, t = 120, 1, 0
local l, p, q = {}, {}, {}
for i = 0, m do
  local row = {}
  for j = 0, m do row[j] = 0 end
  l[i] = row
end
for k = 1, n do
  for i = 1, m do
    x = (x * 13 + 7) % 1009
    p[i] = x % 4
    x = (x * 13 + 7) % 1009
    q[i] = x % 4
  end
  for i = 1, m do
    local li, lp = l[i], l[i - 1]
    for j = 1, m do
      if p[i] == q[j] then
        li[j] = lp[j - 1] + 1
      elseif lp[j] >= li[j - 1] then
        li[j] = lp[j]
      else
        li[j] = li[j - 1]
      end
    end
  end
  t = t + l[m][m]
end
print("RIS", t)

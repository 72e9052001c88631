# numbered lines
auto 10
10 PRINT "\{i2}hi\#007\a\::"; INK 2
20 GO TO 10
var a: Num = 1.5
var b$: Str = "x""y"
var n: NumArray(2,2) = 1,2,3,4
var s$: StrArray(2) = "a","b"
var f: NumFOR = 1,10,1,20,2
var total: Num = -7

@start:
PRINT "labels"
GO SUB @sub
GO TO @start
@sub: BEEP .05,12
RETURN
auto @start

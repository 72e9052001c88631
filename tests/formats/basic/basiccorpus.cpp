// SPDX-License-Identifier: GPL-3.0-or-later
#include "basiccorpus.h"

namespace basictest {

// The table is built once, on the first call, as a function-local static, so every caller shares
// the same vector for the rest of the run. Entries that give only a name and text keep
// sameAsZmakebas true from its default member initializer; of the five entries, only "valstring"
// sets it false, so only that one is left out of the byte comparison with zmakebas.
const std::vector<TCorpusProgram>& BasicCorpus() {
    static const std::vector<TCorpusProgram> corpus = {
        {"keywords",
         "10 REM every keyword once\n"
         "20 CLEAR 32000: BORDER 1: PAPER 7: INK 0: BRIGHT 0: FLASH 0: INVERSE 0: OVER 0: CLS\n"
         "30 LET a=RND: LET b$=INKEY$: LET c=PI: LET d=POINT (1,2): LET e$=SCREEN$ (0,0): "
         "LET f=ATTR (0,0)\n"
         "40 PRINT AT 1,2;TAB 3;CODE \"a\";VAL \"1\";LEN \"ab\";SIN 1;COS 1;TAN 1;ASN 0;ACS 1;"
         "ATN 1;LN 2;EXP 1;INT 2.5;SQR 4;SGN -2;ABS -3;PEEK 0;IN 254;USR 0\n"
         "50 PRINT STR$ 5;CHR$ 65;NOT 0;BIN 101;1 OR 0;1 AND 1;1<=2;2>=1;1<>2\n"
         "60 INPUT LINE g$: IF a THEN GO TO 70\n"
         "70 FOR i=1 TO 9 STEP 2: NEXT i\n"
         "80 DEF FN h()=1: PRINT FN h()\n"
         "90 CAT : FORMAT : MOVE : ERASE : OPEN #2,\"s\": CLOSE #2: MERGE \"\": VERIFY \"\"\n"
         "100 BEEP 1,2: CIRCLE 3,4,5: OUT 254,0: LPRINT \"x\": LLIST : STOP\n"
         "110 READ j: DATA 1,2: RESTORE 110: NEW : CONTINUE : DIM k(2)\n"
         "120 GO SUB 200: LOAD \"\": LIST : LET l=1: PAUSE 0: POKE 30000,1\n"
         "130 PLOT 1,1: DRAW 2,2: RUN : SAVE \"x\": RANDOMIZE : COPY\n"
         "200 RETURN\n"},
        // zmakebas reads VAL$ as VAL followed by "$".
        {"valstring", "10 PRINT VAL$ \"a$\": LET a$=\"1\"\n", false},
        {"numbers",
         "10 LET a=0: LET b=.5: LET c=1e-5: LET d=1.5E+3: LET e=123456789: "
         "LET f=3.14159265358979: LET g=1E38: LET h=65535: LET i=65536: LET j=-65535\n"
         "20 LET k=0.1: LET l=1e10: LET m=BIN 0: LET n=BIN 1111111111111111: LET o=2.5e-10: "
         "LET p=99999.5: LET q=1E-38: LET r=7e-3: LET s=-1: LET t=1E+5\n"
         "30 PRINT 1/3;2/3;1.2.3;-0.25;4294967296;0.000123\n"
         "40 FOR i=1TO 10STEP 2: NEXT i: GO TO 10\n"},
        {"strings", "10 PRINT \"GO TO here\";\"PRINT\": REM GO TO 10 PRINT \"not a string\n"
                    "20 LET total=1: LET printer=2: PRINT total+printer\n"
                    "30 PRINT \"say \"\"hi\"\"\": IF INKEY$<>\"\" THEN STOP\n"
                    "40 goto 50: GOTO 50: go sub 60: GOSUB 60: print \"lower case\"\n"
                    "50 PRINT \"\x10\x02red\x11\x06 paper\x12\x08\x13\x08\x16\x03\x04"
                    "at\x17\x05\x06"
                    "tab\"\n"
                    "60 OPEN #3,\"p\": CLOSE #3: OPEN#4,\"k\": CLOSE#4: RETURN\n"
                    "70 PRINT INK 2; PAPER 6; FLASH 1; BRIGHT 1; INVERSE 1; OVER 1;\"colours\"\n"
                    "80 REM : PRINT \"quote\n"},
        {"deffn", "10 DEF FN a(x)=x*2: DEF FN b$(a$,n)=a$(n): PRINT FN a(2);FN b$(\"xy\",1)\n"
                  "20 DEF FN m(x,y,z)=x*y+z: PRINT FN m(1,2,3)\n"},
    };
    return corpus;
}

// Splits on LF alone, so a CR before an LF stays at the end of its line. Two LFs in a row give an
// empty string between them, and "a\n\nb" becomes "a", "" and "b".
std::vector<std::string> CorpusLines(const TCorpusProgram& program) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : program.text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // The piece after the last LF is kept only when it is non-empty. Text ending in LF, as every
    // corpus entry does, therefore adds no empty last line, while text without a final LF still
    // keeps its last line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

} // namespace basictest

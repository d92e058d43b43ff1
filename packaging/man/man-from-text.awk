# Turns a manual page written as plain text into roff for man(1). The text's form:
#   # ...                    a comment, left out
#   HEADING                  a line at the margin starts a section
#       text                 four blanks: a line of a paragraph; a blank line ends the paragraph
#       term                 a four-blank line followed at once by eight-blank lines is a term
#           description      ... and these lines describe it (one starting with "-", an
#                            option, begins a line of its own)
#           example          eight-blank lines after a blank line are shown as typed
#   *words* are set in bold.
# Usage: awk -v name=rostavo -v section=1 -v source="Rostavo 1.0" -v manual="User Commands"
#            -f man-from-text.awk page.1.txt > page.1

function indent(line) {
    match(line, /^ */)
    return RLENGTH
}

# Escapes roff's special characters; a dash that starts a word (an option) is a minus sign.
function escape(text,    out) {
    gsub(/\\/, "\\e", text)
    out = ""
    while (match(text, /(^|[ [(|])-+/)) {
        piece = substr(text, RSTART, RLENGTH)
        gsub(/-/, "\\-", piece)
        out = out substr(text, 1, RSTART - 1) piece
        text = substr(text, RSTART + RLENGTH)
    }
    text = out text
    while (match(text, /\*[^*]+\*/))
        text = substr(text, 1, RSTART - 1) "\\fB" substr(text, RSTART + 1, RLENGTH - 2) "\\fR" substr(text, RSTART + RLENGTH)
    if (text ~ /^[.']/)
        text = "\\&" text
    return text
}

{ sub(/\r$/, ""); if ($0 !~ /^#/) lines[++n] = $0 }

END {
    printf ".TH \"%s\" \"%s\" \"\" \"%s\" \"%s\"\n", toupper(name), section, source, manual
    inTerm = 0; inExample = 0; afterBlank = 1
    for (i = 1; i <= n; i++) {
        line = lines[i]
        if (line ~ /^[ \t]*$/) {
            if (inExample) { print ".fi"; print ".RE"; inExample = 0 }
            afterBlank = 1
            continue
        }
        depth = indent(line)
        text = substr(line, depth + 1)
        if (depth == 0) {
            if (inExample) { print ".fi"; print ".RE"; inExample = 0 }
            printf ".SH \"%s\"\n", text
            inTerm = 0
        } else if (depth < 8) {
            if (inExample) { print ".fi"; print ".RE"; inExample = 0 }
            if (i < n && indent(lines[i + 1]) >= 8 && lines[i + 1] !~ /^[ \t]*$/) {
                print ".TP"
                print "\\fB" escape(text) "\\fR"
                inTerm = 1
            } else {
                if (afterBlank || inTerm)
                    print ".PP"
                else
                    print ".br"
                print escape(text)
                inTerm = 0
            }
        } else if (inTerm && !afterBlank) {
            # An option of the term starts a line of its own.
            if (text ~ /^-/)
                print ".br"
            print escape(text)
        } else {
            if (!inExample) { print ".sp"; print ".RS 4"; print ".nf"; inExample = 1 }
            print escape(substr(line, 9))
        }
        afterBlank = 0
    }
    if (inExample) { print ".fi"; print ".RE" }
}

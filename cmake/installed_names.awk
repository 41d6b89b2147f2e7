# A manual page with the programs under their installed names (a name prefix such as pv-):
#   awk -v prefix=pv- -v programs="strip rawtovis planeview" -v self_named="strip rawtovis planeview" \
#       -f installed_names.awk page.1
# Renamed: the page's title (.TH), the name in the NAME section, the first argument of a font macro
# (.B strip, .BR strip (1)), and in no-fill blocks (.nf to .fi: examples and quoted text) a program in
# command position (at the start of the line, or after | ; & ( or a backquote, which covers && || $( ).
# The programs in self_named say the name they were run under in their usage text, messages and
# --version, so those get the prefix too: a quoted text as the first argument of a font macro that
# starts with such a name and a colon or space (.BR "strip: x.vis: ...", .B "strip (planeview) 1.0.0"),
# and the name after "Usage: " at the start of a no-fill line. Everything else stays as it is.
BEGIN {
    count = split(programs, names, " ")
    for (i = 1; i <= count; i++)
        is_program[names[i]] = 1
    count = split(self_named, names, " ")
    for (i = 1; i <= count; i++)
        names_itself[names[i]] = 1
}

# line with the quoted message that starts at position start (its opening quote) prefixed when it
# begins with "NAME:" for a program that names itself in its messages.
function rename_message_at(line, start,    word) {
    word = substr(line, start + 1)
    if (!match(word, /^[^ :"]+[: ]/))
        return line
    if (!(substr(word, 1, RLENGTH - 1) in names_itself))
        return line
    return substr(line, 1, start) prefix substr(line, start + 1)
}

# line with the word at position start (1-based) prefixed when it is a program's name.
function rename_word_at(line, start,    rest, word) {
    rest = substr(line, start)
    word = rest
    sub(/[ \t].*$/, "", word)
    if (!(word in is_program))
        return line
    return substr(line, 1, start - 1) prefix rest
}

# line with every program in command position prefixed.
function rename_commands(line,    i, c, expect) {
    expect = 1  # a command may start here
    for (i = 1; i <= length(line); i++) {
        c = substr(line, i, 1)
        if (expect && c != " " && c != "\t") {
            line = rename_word_at(line, i)
            expect = 0
            c = substr(line, i, 1)
        }
        if (c == "|" || c == ";" || c == "&" || c == "(" || c == "`")
            expect = 1
    }
    return line
}

/^\.TH / {
    title = $2
    if (tolower(title) in is_program)
        sub(/^\.TH [^ ]+/, ".TH " toupper(prefix title))
    print
    next
}
/^\.SH / {
    section = $0
    sub(/^\.SH +/, "", section)
    gsub(/"/, "", section)
    print
    next
}
/^\.(nf|EX)( |$)/ { nofill = 1; print; next }
/^\.(fi|EE)( |$)/ { nofill = 0; print; next }
/^\.(B|I|BR|BI|IR|IB|RB|RI)( |$)/ {
    if ($2 in is_program)
        $0 = rename_word_at($0, index($0, " ") + 1)
    else if (substr($2, 1, 1) == "\"")
        $0 = rename_message_at($0, index($0, " ") + 1)
    print
    next
}
/^[.']/ { print; next }
section == "NAME" { $0 = rename_word_at($0, 1) }
nofill && /^Usage: / {
    if ($2 in names_itself)
        $0 = rename_word_at($0, length("Usage: ") + 1)
    print
    next
}
nofill { $0 = rename_commands($0) }
{ print }

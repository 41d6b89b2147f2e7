# bash completion for strip, rawtovis and planeview: their options, the values of planeview's
# --display, --graphics, --input and --palette and of rawtovis's --input, directories after --save=,
# the usual thumbnail sizes after --thumbnail=, and file names.
#
# Installed once for each program, as <prefix><program> (pv-strip, pv-rawtovis, pv-planeview): where
# bash-completion looks for a command's completion by its name. Whichever copy is read first registers
# all three, under the names its own file name gives (the prefix before strip, rawtovis or planeview).
# Needs bash alone; bash-completion only loads it.

# Whether $1 is one of planeview's options that take a value.
_planeview_takes_value() {
    case $1 in
    --display | --graphics | --input | --jobs | --palette | --save | -o | --output | --thumbnail) return 0 ;;
    esac
    return 1
}

# The word at the cursor, with an option's value taken apart. Sets (the caller's locals)
# _planeview_option: the option whose value is being completed, or empty; _planeview_word: what is
# typed of the word or of the value; _planeview_joined: "OPTION=" when the reply words must carry it.
# bash splits "--display=te" at the '=' when COMP_WORDBREAKS holds it, as it does unless the user
# changed it; "--display te" is a value too.
_planeview_current() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    _planeview_option= _planeview_word=$cur _planeview_joined=
    if [[ $cur == = && $prev == --* ]]; then
        _planeview_option=$prev _planeview_word=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        _planeview_option=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == --*=* ]]; then
        _planeview_option=${cur%%=*} _planeview_word=${cur#*=} _planeview_joined="${cur%%=*}="
    elif _planeview_takes_value "$prev"; then
        _planeview_option=$prev
    fi
}

# COMPREPLY: the words of $1 that begin with $2, each after the prefix $3.
_planeview_words() {
    local word
    COMPREPLY=()
    for word in $1; do
        [[ $word == "$2"* ]] && COMPREPLY+=("$3$word")
    done
}

# COMPREPLY: the file names (or, with -d, the directories) that begin with $1.
_planeview_files() {
    local kind=-f
    [[ $1 == -d ]] && { kind=-d; shift; }
    local IFS=$'\n'
    # shellcheck disable=SC2207
    COMPREPLY=($(compgen "$kind" -- "$1"))
    compopt -o filenames 2>/dev/null
}

# Whether a word before the cursor is "--", after which every word is a file name.
_planeview_after_double_dash() {
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && return 0
    done
    return 1
}

# strip and rawtovis: --help and --version anywhere before --, rawtovis's --input there too, and two
# file names.
_planeview_converter() {
    local _planeview_option _planeview_word _planeview_joined
    _planeview_current
    local options="--help --version --"
    if [[ $1 == *rawtovis ]]; then
        options="--input= $options"
        if [[ $_planeview_option == --input ]]; then
            _planeview_words "auto raw pgm png jpeg webp" "$_planeview_word" "$_planeview_joined"
            return 0
        fi
    fi
    if ! _planeview_after_double_dash && [[ $_planeview_word == -* ]]; then
        _planeview_words "$options" "$_planeview_word" ""
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        return 0
    fi
    _planeview_files "$_planeview_word"
}

# planeview: options before the first file name, then file names.
_planeview_viewer() {
    local _planeview_option _planeview_word _planeview_joined
    _planeview_current
    local joined=$_planeview_joined
    case $_planeview_option in
    --display) _planeview_words "auto window terminal none" "$_planeview_word" "$joined"; return 0 ;;
    --graphics) _planeview_words "auto kitty sixels iterm2 symbols" "$_planeview_word" "$joined"; return 0 ;;
    --input) _planeview_words "auto raw stream pgm png jpeg webp" "$_planeview_word" "$joined"; return 0 ;;
    --jobs) COMPREPLY=(); return 0 ;;
    --palette) _planeview_words "gray z100" "$_planeview_word" "$joined"; return 0 ;;
    --thumbnail) _planeview_words "128 256 512 1024" "$_planeview_word" "$joined"; return 0 ;;
    --save)
        _planeview_files -d "$_planeview_word"
        [[ $joined ]] && COMPREPLY=("${COMPREPLY[@]/#/$joined}")
        return 0
        ;;
    -o | --output)
        _planeview_files "$_planeview_word"
        [[ $joined ]] && COMPREPLY=("${COMPREPLY[@]/#/$joined}")
        return 0
        ;;
    esac
    # Options stand before the file names: a word before this one that is neither an option nor an
    # option's value ends them.
    local i options=1
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        --) options= ; break ;;
        = | -?*) ;;
        *)
            [[ ${COMP_WORDS[i - 1]} == = ]] || _planeview_takes_value "${COMP_WORDS[i - 1]}" ||
                { options= ; break; }
            ;;
        esac
    done
    if [[ $options && $_planeview_word == -* ]]; then
        _planeview_words "--display= --graphics= --input= --batch --sheet --jobs= --no-limit --save= --output= --replace --tall
                          --thumbnail= --palette= --help --version --" "$_planeview_word" ""
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        return 0
    fi
    _planeview_files "$_planeview_word"
}

# The installed names, from this file's own.
_planeview_prefix=${BASH_SOURCE[0]##*/}
_planeview_prefix=${_planeview_prefix%.bash}
case $_planeview_prefix in
*strip) _planeview_prefix=${_planeview_prefix%strip} ;;
*rawtovis) _planeview_prefix=${_planeview_prefix%rawtovis} ;;
*planeview) _planeview_prefix=${_planeview_prefix%planeview} ;;
*) _planeview_prefix= ;;
esac
complete -F _planeview_converter "${_planeview_prefix}strip" "${_planeview_prefix}rawtovis"
complete -F _planeview_viewer "${_planeview_prefix}planeview"
unset _planeview_prefix

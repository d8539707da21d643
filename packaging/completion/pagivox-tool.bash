# bash completion for pagivox-tool and pagivox: commands, their options and option values, book
# folders, descriptors, page files and HTML files. Commands and options are read from the
# programs' own help texts, so the completion always offers what the installed programs take.

# The long options of a help text, one a line: "--width W" (or "--json" for a flag).
_pagivox_options() {
    sed -n 's/^  \(-h, \)\{0,1\}\(--[a-z][a-z-]*\)\( [^ ]*\)\{0,1\}  .*/\2\3/p'
}

# Completes $cur as the value of option $1 (a line "--name VALUE" of _pagivox_options in $2).
_pagivox_value() {
    local line value=""
    while IFS= read -r line; do
        [[ ${line%% *} == "$1" && $line == *" "* ]] && value=${line#* }
    done <<<"$2"
    case $value in
        "") return 1 ;;
        *"|"*) COMPREPLY=($(compgen -W "${value//|/ }" -- "$cur")) ;;
        OUT) _filedir ;;
        FILE) _filedir '@(htm|html|HTM|HTML|Htm)' ;;
        DIR|BOOKDIR) _filedir -d ;;
    esac
    return 0
}

# A BOOK is a folder, its PUB1.PUB or one of its page files.
_pagivox_book() { _filedir '@(pub|PUB|Pub|htm|HTM|Htm)'; }

_pagivox_tool() {
    local cur prev words cword split
    _init_completion -s || return
    local tool=${words[0]} command="" i ended=""
    for ((i = 1; i < cword; i++)); do
        if [[ -z $command && ${words[i]} != -* ]]; then command=${words[i]}
        elif [[ ${words[i]} == -- ]]; then ended=1; fi
    done
    if [[ -z $command || $command == help && $cword -eq 2 ]]; then
        if [[ -z $command && $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$("$tool" --help 2>/dev/null | sed -n 's/^  \([a-z][a-z]*\)   .*/\1/p')" -- "$cur"))
        fi
        return
    fi
    [[ $command == help ]] && return
    local help options
    help=$("$tool" help "$command" 2>/dev/null) || return
    options=$(_pagivox_options <<<"$help")
    if [[ -z $ended && $prev == --* ]] && _pagivox_value "$prev" "$options"; then return; fi
    $split && return
    if [[ -z $ended && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(sed 's/ .*//' <<<"$options")" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    # The operands, by what the usage line names.
    case $(head -n 1 <<<"$help") in
        *SOURCE*) _filedir '@(epub|EPUB)' ;;  # an EPUB file or a folder of HTML pages
        *BOOK*) _pagivox_book ;;
        *FILE*) _filedir '@(htm|html|HTM|HTML|Htm)' ;;
    esac
}
complete -F _pagivox_tool pagivox-tool

_pagivox() {
    local cur prev words cword split
    _init_completion -s || return
    local options
    options=$("${words[0]}" --help 2>/dev/null | _pagivox_options)
    if [[ $prev == --* ]] && _pagivox_value "$prev" "$options"; then return; fi
    $split && return
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(sed 's/ .*//' <<<"$options")" -- "$cur"))
        return
    fi
    _pagivox_book
}
complete -F _pagivox pagivox

# bash completion for tandor_eeb_cli. The commands and their options come from the program's own help,
# so that they are always those of the installed version.
_tandor_eeb_cli() {
  local cur prev words cword
  _init_completion || return
  local program=${words[0]} command="" i
  for ((i = 1; i < cword; i++)); do
    [[ ${words[i]} != -* ]] && { command=${words[i]}; break; }
  done
  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "--help --version" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$("$program" --help 2>/dev/null |
        sed -n '/^Befehle:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')" -- "$cur"))
    fi
    return
  fi
  case $prev in
    --date) COMPREPLY=($(compgen -W "heute" -- "$cur")); return ;;
    --reason) COMPREPLY=($(compgen -W "1 2 3 4" -- "$cur")); return ;;
    --text) return ;;
    --output-dir) _filedir -d; return ;;
    -o | --text-file | --pdf) _filedir; return ;;
    --allow)
      COMPREPLY=($(compgen -W "$("$program" "$command" --help 2>/dev/null |
        sed -n '/^  --allow /,/^  -/s/^ \{26\}\([a-z][a-z-]*\).*/\1/p')" -- "${cur##*,}"))
      return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$("$program" "$command" --help 2>/dev/null |
      sed -n 's/^  \(-[-a-z]*\).*/\1/p;s/^  -h, \(--help\).*/\1/p')" -- "$cur"))
  else
    _filedir
  fi
} && complete -F _tandor_eeb_cli tandor_eeb_cli

# bash completion for tandor_eeb_cli. The commands and their options come from the program's own help,
# so that they are always those of the installed version.
_tandor_eeb_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local program=${COMP_WORDS[0]} command="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} != -* ]] && { command=${COMP_WORDS[i]}; break; }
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
    --reason)
      COMPREPLY=($(compgen -W "$("$program" "$command" --help 2>/dev/null |
        sed -n 's/^ \{26\}\([0-9]\)  .*/\1/p')" -- "$cur"))
      return ;;
    --text) return ;;
    --output-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    -o | --text-file | --pdf | --register) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --allow)
      local done="" last=$cur
      [[ $cur == *,* ]] && { done=${cur%,*},; last=${cur##*,}; }
      COMPREPLY=($(compgen -P "$done" -W "$("$program" "$command" --help 2>/dev/null |
        sed -n '/^  --allow /,/^  -/s/^ \{26\}\([a-z][a-z-]*\).*/\1/p')" -- "$last"))
      return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$("$program" "$command" --help 2>/dev/null |
      sed -n 's/^  -h, \(--help\).*/\1/p;s/^  \(-[-a-z]*\).*/\1/p')" -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
} && complete -F _tandor_eeb_cli tandor_eeb_cli

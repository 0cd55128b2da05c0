# Bash completion for kinroll, kinrank and ownlabel: their options, and a file
# after the options that take one. Installed once under each program's name.

_kinroll_options() {
  case $1 in
    kinroll) echo "-h --help --version --init --upcoming --calendar --export --import" ;;
    kinrank) echo "-h --help --version --init" ;;
    ownlabel) echo "-h --help --version" ;;
  esac
}

_kinroll() {
  local program=${COMP_WORDS[0]##*/}
  local current=${COMP_WORDS[COMP_CWORD]}
  local option=""
  COMPREPLY=()
  # --export=FILE arrives as three words: the option, "=" and the file so far.
  if ((COMP_CWORD >= 2)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == "=" ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $current == "=" ]]; then
    option=${COMP_WORDS[COMP_CWORD - 1]}
    current=""
  elif ((COMP_CWORD == 2)); then
    option=${COMP_WORDS[1]}
  fi
  case $program:$option in
    kinroll:--calendar | kinroll:--export | kinroll:--import)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$current")
      return
      ;;
  esac
  # One option a run: only the first word is one.
  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W "$(_kinroll_options "$program")" -- "$current")
  fi
}

complete -F _kinroll kinroll kinrank ownlabel

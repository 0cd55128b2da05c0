# Bash completion for kinroll, kinrank and ownlabel: their options, and a file
# after the options that take one. Installed once under each program's name.

_kinroll_options() {
  case $1 in
    kinroll)
      echo "-h --help --version --init --upcoming --calendar --export --import --labels" \
           "--return-labels --envelopes --sheet"
      ;;
    kinrank) echo "-h --help --version --init" ;;
    ownlabel) echo "-h --help --version" ;;
  esac
}

# The options of a command that takes several, and the sheets of --sheet.
_kinroll_batch_options() {
  case $1 in
    --labels) echo "--name --date --upcoming --from --sheet --skip --output" ;;
    --return-labels) echo "--sheet --skip --output" ;;
    --envelopes) echo "--name --date --upcoming --from --free-matter --output" ;;
  esac
}
_kinroll_sheets="5160 5161 5162 5163 L7160 L7161 L7162 L7163 L7173 list"

# After kinroll --labels, --return-labels or --envelopes: a file after
# --output, a sheet after --sheet, nothing after an option's other values,
# else the command's options.
_kinroll_batch() {
  local command=$1 option=$2 current=$3
  case $option in
    --output)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$current")
      ;;
    --sheet) mapfile -t COMPREPLY < <(compgen -W "$_kinroll_sheets" -- "$current") ;;
    --name | --date | --upcoming | --from | --skip) ;;
    *) mapfile -t COMPREPLY < <(compgen -W "$(_kinroll_batch_options "$command")" -- "$current") ;;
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
  if [[ $program == kinroll ]] && ((COMP_CWORD >= 2)) &&
     [[ -n $(_kinroll_batch_options "${COMP_WORDS[1]}") ]]; then
    _kinroll_batch "${COMP_WORDS[1]}" "${option:-${COMP_WORDS[COMP_CWORD - 1]}}" "$current"
    return
  fi
  # A folder is offered with its "/": --export DIR/ and --import DIR/ take one.
  case $program:$option in
    kinroll:--calendar | kinroll:--export | kinroll:--import)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$current")
      return
      ;;
    kinroll:--sheet)
      mapfile -t COMPREPLY < <(compgen -W "list" -- "$current")
      return
      ;;
  esac
  # One option a run: only the first word is one.
  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W "$(_kinroll_options "$program")" -- "$current")
  fi
}

complete -F _kinroll kinroll kinrank ownlabel

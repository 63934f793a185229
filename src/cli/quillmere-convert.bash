# bash completion for quillmere-convert
_quillmere_convert() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  case $prev in
    -j | --jobs)
      COMPREPLY=($(compgen -W "$(seq 1 "$(nproc 2>/dev/null || echo 4)")" -- "$cur"))
      return
      ;;
    --mask)
      COMPREPLY=($(compgen -W '"*.txt;*.lrc;*.ini" "*.*"' -- "$cur"))
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "-r --recursive -j --jobs --mask -a --all --skip-unicode -k
      --keep-time -n --dry-run --sync -q --quiet --progress --no-progress -h --help -V
      --version" -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
  compopt -o filenames 2>/dev/null
}
complete -F _quillmere_convert quillmere-convert

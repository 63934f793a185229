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
    -f | --from-code)
      COMPREPLY=($(compgen -W "auto cp936 gbk windows-936 gb18030 cp950 big5 windows-950 cp932
        shift_jis sjis windows-31j cp949 uhc euc-kr windows-949 utf-8 utf-16le utf-16be" -- "$cur"))
      return
      ;;
    --names-from)
      COMPREPLY=($(compgen -W "cp936 gbk windows-936 gb18030 cp950 big5 windows-950 cp932
        shift_jis sjis windows-31j cp949 uhc euc-kr windows-949" -- "$cur"))
      return
      ;;
    --candidates)
      COMPREPLY=($(compgen -W "utf-8,cp936,gb18030,cp950 utf-8,cp936,cp950,cp932,cp949" -- "$cur"))
      return
      ;;
    -S | --suffix)
      return
      ;;
    --files-from)
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
      return
      ;;
    -t | --to-code)
      COMPREPLY=($(compgen -W "utf-16le utf-8 utf-8-bom utf-16be" -- "$cur"))
      return
      ;;
  esac
  if [[ $cur == --backup=* ]]; then
    COMPREPLY=($(compgen -P --backup= -W "none off numbered t existing nil simple never" \
      -- "${cur#--backup=}"))
    return
  fi
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "-f --from-code -t --to-code --strict --force -l --list -r --recursive -j
      --jobs --mask -a --all --skip-unicode -k --keep-time -n --dry-run --sync -q --quiet
      --progress --no-progress --in-place --backup --backup= -S --suffix --undo --convert-names
      --names-from --candidates --no-clobber -u --update --files-from --files-from= -0 --null --json -h --help
      -V --version --list-folders" -- "$cur"))
    return
  fi
  # --list-folders takes a folder only.
  if [[ " ${COMP_WORDS[*]} " == *" --list-folders "* ]]; then
    COMPREPLY=($(compgen -d -- "$cur"))
    compopt -o filenames 2>/dev/null
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
  compopt -o filenames 2>/dev/null
}
complete -F _quillmere_convert quillmere-convert

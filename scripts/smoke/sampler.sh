# shellcheck shell=bash disable=SC2154  # vdj_docs and shot come from scripts/vdjvlt-smoke.sh
# Smoke step "sampler": the sample bank editor. With a Sampler folder in
# VirtualDJ's documents folder (the sampler root when VirtualDJ names no other)
# the Sampler menu's first item, Sample Bank Editor, is enabled and opens the
# editor. N asks for a name: "Smoke" makes the bank, which in the layout new
# banks get by default is the folder Smoke, and a box says it was created
# (sampler-editor.png shows the editor on the new bank once the box is
# answered). F1 shows the keyboard help in a box (sampler-editor-help.png),
# Return answers it and Escape leaves the editor. The bank was made by this
# opening and never got a sample, so leaving takes it away again: once the
# program has ended there is no folder Smoke and no bank file Smoke.xml.
# The program speaks nothing for these windows and boxes: the step waits for
# each to come to the front before its key.

sampler_root() { echo "$vdj_docs/Sampler"; }

sampler_setup() {
  mkdir -p "$(sampler_root)"
}

sampler_run() {
  local bank editor
  bank="$(sampler_root)/Smoke"
  editor=$(named LangSamplerEditorWindowTitle)
  # Sampler (Alt+A), then Return on its first item, the bank editor.
  key alt+a
  wait_menu 1
  key Return
  wait_front "$editor"
  # N asks for the new bank's name in a box without a title; Return takes
  # it, Return answers the box (no title either) that says the bank was
  # created.
  key n
  wait_front "$untitled"
  type_text Smoke
  key Return
  # The folder is made before the box shows.
  wait_front "$untitled"
  [ -d "$bank" ] || { echo "sampler: N with the name Smoke made no folder Smoke" >&2; return 1; }
  key Return
  # The editor's title names the open bank.
  wait_front "$editor: Smoke"
  shot sampler-editor.png
  # F1: the keyboard help in a box, answered with Return.
  key F1
  wait_front "Help"
  shot sampler-editor-help.png
  key Return
  wait_front "$editor: Smoke"
  # Escape leaves the editor; the main window has the focus again.
  key Escape
  wait_main
}

sampler_check() {
  local root
  root=$(sampler_root)
  [ -d "$root" ] || { echo "sampler: the Sampler folder is gone" >&2; return 1; }
  [ ! -e "$root/Smoke" ] || { echo "sampler: the empty new bank's folder Smoke was kept" >&2; return 1; }
  [ ! -e "$root/Smoke.xml" ] || { echo "sampler: the empty new bank got a bank file" >&2; return 1; }
}

# shellcheck shell=bash disable=SC2154  # root, vdj_docs: set by scripts/vdjvlt-smoke.sh
# Smoke step "pads": the three items of Tools, Pad Pages, which the menu has
# only when VirtualDJ's Pads folder exists. The setup makes the folder with a
# custom pad page in it; the program's start writes the eleven built-in pages
# beside it. The run opens
#   - the custom pad page editor (item 129, custom-pad-editor.png), its slot
#     chooser on A (pad-slot-chooser.png) and, for the first free slot, the
#     pad dialog (pad-dialog.png); Escape leaves the dialog and the editor,
#     which then has nothing to save;
#   - the pad page manager (item 127, pad-manager.png), left with Escape;
#   - the quick-select pad page editor (item 128, quick-select-pad-pages.png)
#     and its pad page chooser on Return (pad-select.png), both left with
#     Escape, so no row changes.
# The check finds the built-in pages byte for byte as the program carries
# them, no page kept as a backup, and the custom page as it was.

# A custom page as VirtualDJ's pads editor leaves it: a page name, pads with
# a colour and escaped texts, a shift pad whose name is a script.
pads_custom_page() {
  printf '%s\r\n' \
    '<?xml version="1.0" encoding="UTF-8"?>' \
    '<page name="Smoke Page">' \
    $'\t<pad1 name="Play" color="green">play_pause</pad1>' \
    $'\t<pad2 name="Cue &amp; Stop">cue_stop</pad2>' \
    $'\t<shift_pad1 name="`get_text &quot;Loop&quot;`" color="#00FF00">loop 4</shift_pad1>' \
    '</page>'
}

pads_setup() {
  mkdir -p "$vdj_docs/Pads" || return 1
  pads_custom_page > "$vdj_docs/Pads/custom.xml"
}

# Tools, Pad Pages (the ninth entry, after the Controller sub-menu), then
# the sub-menu's item after <downs> Down keys.
pads_menu() {
  key alt+t
  wait_menu 1
  key Down Down Down Down Down Down Down Down Right
  wait_menu 2
  for _ in $(seq "$1"); do key Down; done
  key Return
}

pads_run() {
  # Edit Custom Pad Page: the editor lists the page's three pads.
  local editor quick
  editor=$(named LangCustomPadEditor)
  quick=$(named LangQuickSelectPadEditorWindowTitle)
  pads_menu 0
  wait_front "$editor"
  shot custom-pad-editor.png
  key a
  wait_front "$(named LangSelectPadToAdd)"
  shot pad-slot-chooser.png
  # The first free slot (pad3) with Return opens the pad dialog.
  key Down Return
  wait_front "$(named LangEnterDetailsFor) pad3"
  shot pad-dialog.png
  key Escape
  wait_front "$editor"
  key Escape
  wait_spoken "$(named LangPadEditorWindowClosed)"
  wait_main

  # Manage Pad Pages.
  pads_menu 1
  wait_front "$(named LangPadManager)"
  shot pad-manager.png
  key Escape
  wait_spoken "$(named LangPadPageManagerWindowClosed)"
  wait_main

  # Quick Select Pad Pages Editor and its chooser.
  pads_menu 2
  wait_front "$quick"
  shot quick-select-pad-pages.png
  key Return
  wait_front "$(named LangSelectPadPage)"
  shot pad-select.png
  key Escape
  wait_front "$quick"
  key Escape
  wait_main
}

pads_check() {
  local page name
  for page in "$root"/resources/content/pads/*.xml; do
    name=$(basename "$page")
    cmp -s "$page" "$vdj_docs/Pads/$name" || fail "the built-in pad page $name was not written as the program carries it"
  done
  cmp -s <(pads_custom_page) "$vdj_docs/Pads/custom.xml" || fail "custom.xml changed although nothing was edited"
  ! ls "$vdj_docs/Pads/"*.bak >/dev/null 2>&1 || fail "a pad page was kept as a backup although none was replaced"
  return 0
}

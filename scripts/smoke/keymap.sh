# shellcheck shell=bash disable=SC2154  # root, vdj_docs: set by scripts/vdjvlt-smoke.sh
# Smoke step "keymap": imports a custom keyboard map through Tools, Custom
# AccessKeys, Import (item 125). The question box before the import is kept
# (keymap-import-question.png) and answered Yes; the file chooser
# (keymap-import-chooser.png) gets the full path of a fixture keymap beside
# its help page; the box after the import (keymap-import-result.png), which
# asks whether to make the map VirtualDJ's keyboard map, is answered No, so
# settings.xml stays as it was. The check compares the imported source in
# CustomMappers with the fixture byte for byte, and looks at the map deployed
# into Mappers and at the copied help page.

keymap_fixture_dir() { win 'C:\Smoke Fixtures'; }
keymap_fixture_path='C:\Smoke Fixtures\smoke-keymap.xml'

keymap_setup() {
  local dir
  dir=$(keymap_fixture_dir) && mkdir -p "$dir" || return 1
  # A keyboard map in VirtualDJ's mapper format, CR LF as VirtualDJ writes it.
  printf '%s\r\n' \
    '<?xml version="1.0" encoding="UTF-8"?>' \
    '<mapper device="KEYBOARD" author="Smoke Test" version="800" date="2026-12-14">' \
    '<info>Smoke Test Keys</info>' \
    '<!-- (ckid)smoketest(/ckid) -->' \
    '<!-- (ckversion)1.0(/ckversion) -->' \
    $'\t<map value="ONINIT" action="%%VARIBLES%%" />' \
    $'\t<map value="CTRL+ALT+SHIFT+F2" action="show_text &quot;#Smoke Test Keys.&quot; 40ms" />' \
    $'\t<map value="SPACE" action="play_pause" />' \
    $'\t<map value="SHIFT+SPACE" action="cue_stop" />' \
    '</mapper>' > "$dir/smoke-keymap.xml"
  printf '%s\r\n' '<HTML>' '<h1>Smoke Test Keys</h1>' '<b>SPACE</b>  :  play or pause' '</HTML>' \
    > "$dir/smoke-keymap.html"
}

keymap_run() {
  local source=$vdj_docs/CustomMappers/KEYBOARD\ -\ CustomAccessKeys.xml
  # Tools: the Custom AccessKeys sub-menu follows the Controller sub-menu
  # (the ninth entry) and the Pad Pages sub-menu, which is there only with a
  # Pads folder. Import is its second item.
  local downs=8
  [ -d "$vdj_docs/Pads" ] && downs=9
  key alt+t
  wait_menu 1
  for _ in $(seq "$downs"); do key Down; done
  key Right
  wait_menu 2
  key Down Return
  # The question has no title.
  wait_front "$untitled"
  shot keymap-import-question.png
  # Return takes the default button, Yes; the file chooser opens.
  key Return
  wait_front "$(named LangCustomAccessKeysImportFileRequester)"
  shot keymap-import-chooser.png
  # The file name field has the focus: the full path picks the fixture.
  type_text "$keymap_fixture_path"
  key Return
  # The source is written before the box after the import appears.
  for _ in $(seq 1200); do
    cmp -s "$source" "$(keymap_fixture_dir)/smoke-keymap.xml" && break
    sleep 0.1
  done
  cmp -s "$source" "$(keymap_fixture_dir)/smoke-keymap.xml" || fail "the keymap was not imported into CustomMappers"
  # The box after the import has no title either.
  wait_front "$untitled"
  shot keymap-import-result.png
  # No: VirtualDJ keeps its keyboard map.
  key n
  wait_main
}

keymap_check() {
  local source=$vdj_docs/CustomMappers/KEYBOARD\ -\ CustomAccessKeys.xml
  local deployed=$vdj_docs/Mappers/KEYBOARD\ -\ CustomAccessKeys.xml
  local fixtures
  fixtures=$(keymap_fixture_dir)
  cmp -s "$source" "$fixtures/smoke-keymap.xml" || fail "the imported keymap in CustomMappers differs from the chosen file"
  cmp -s "$vdj_docs/CustomMappers/ckmhelp.html" "$fixtures/smoke-keymap.html" ||
    fail "the help page beside the chosen keymap was not copied to CustomMappers"
  [ -f "$deployed" ] || fail "the imported keymap was not deployed into Mappers"
  grep -qF '<info>Smoke Test Keys</info>' "$deployed" || fail "the deployed keymap is not the imported one"
  grep -qF '<map value="SPACE" action="play_pause" />' "$deployed" || fail "the deployed keymap lost a key of the imported one"
  grep -qF '<map value="CTRL+ALT+A"' "$deployed" || fail "the deployed keymap has no key back to the default map"
  ! grep -qF '%%VARIBLES%%' "$deployed" || fail "the deployed keymap kept the start script placeholder"
  ! grep -qF 'KEYBOARD - CustomAccessKeys' "$vdj_docs/settings.xml" 2>/dev/null ||
    fail "answering No still made the imported keymap VirtualDJ's keyboard map"
  return 0
}

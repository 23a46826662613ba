# shellcheck shell=bash disable=SC2154  # the folders and functions of vdjvlt-smoke.sh
# Smoke step "audio": the editor of VirtualDJ's sound setups.
#
# VirtualDJ's folder gets a "Log Report.txt" naming three audio devices (an
# output, an input and an ASIO interface) and settings.xml an audioConfig
# block with three configurations; the current one is not one of VirtualDJ's
# protected "config " setups, so the editor opens without refusing anything.
# The step opens Settings, VDJ Audio Configuration by keyboard and keeps
# screenshots of the editor (audio-config.png), of the source chooser that A
# opens (audio-source-chooser.png) and of the configuration chooser that C
# opens (audio-config-chooser.png); Escape closes each. Nothing was changed,
# so settings.xml must be byte for byte what it was before the keys, and the
# devices of the log must be remembered in DetectedAudioDevices.log.

audio_devices=(
  'name="Speakers (USB Audio)" hardwareID:"{A1}"'
  'input name="Microphone (USB Audio)" hardwareID:"{C3}"'
  'asio="Focusrite USB ASIO" hardwareID:"{B2}"'
)

audio_setup() {
  local log="$vdj_docs/Log Report.txt"
  {
    printf '[20:14:01] Started VirtualDJ\r\n'
    printf '[20:14:02] Audio device found: %s\r\n' "${audio_devices[0]}"
    printf '[20:14:02] Audio device: %s\r\n' "${audio_devices[1]}"
    printf '[20:14:03] Audio device found: %s\r\n' "${audio_devices[2]}"
    printf '[20:14:04] Skin loaded\r\n'
  } > "$log" || return 1
  rm -f "$vdj_docs/DetectedAudioDevices.log"
  local t=$'\t'
  settings_add "$t<audioConfig current=\"Club &amp; Bar\">
$t$t<setup name=\"config 1\">
$t$t$t<audio soundcard=\"default\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />
$t$t</setup>
$t$t<setup name=\"Club &amp; Bar\">
$t$t$t<audio soundcard=\"wasapi://{0.0.0.00000000}.{A1} (Speakers (USB Audio))\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />
$t$t$t<audio soundcard=\"asio://{B2} (Focusrite USB ASIO)\" leftChannel=\"3\" rightChannel=\"4\" source=\"headphones\" />
$t$t$t<audio soundcard=\"wasapiin://{C3} (Microphone (USB Audio))\" monoChannel=\"1\" source=\"mic\" />
$t$t</setup>
$t$t<setup name=\"Corvalen 2\">
$t$t$t<audio soundcard=\"asio://{B2} (Focusrite USB ASIO)\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />
$t$t</setup>
$t</audioConfig>"
}

audio_run() {
  local settings=$vdj_docs/settings.xml before=$out/audio-settings-before.xml
  local remembered=$vdj_docs/DetectedAudioDevices.log seen
  rm -f "$out"/audio-*.png
  cp "$settings" "$before" || fail "no settings.xml before the audio editor"
  # Settings, its second entry. The editor first brings the devices of the
  # log into DetectedAudioDevices.log (start-up did so too: the file is
  # replaced, so its identity and time change), then opens its window.
  seen=$(stat -c '%i %y' "$remembered" 2>/dev/null)
  # The editor's title names the current configuration.
  local editor
  editor=$(named LangAudioConfigureWindowTitle)
  key alt+s
  wait_menu 1
  key Down Return
  wait_front "$editor" start
  [ "$(stat -c '%i %y' "$remembered" 2>/dev/null)" != "$seen" ] ||
    fail "the audio editor did not read VirtualDJ's devices"
  shot audio-config.png
  # A: the chooser of the source for a new row.
  key a
  wait_front "$(named LangAddEditAudioDevice1)"
  shot audio-source-chooser.png
  key Escape
  wait_front "$editor" start
  # C: the chooser of the configuration to show.
  key c
  wait_front "$(named LangSelectAudioConfig)"
  shot audio-config-chooser.png
  key Escape
  wait_front "$editor" start
  # Escape closes the editor; with nothing changed it asks nothing.
  key Escape
  wait_main
  grep -qxF -- "$(named LangNoProcessThisConfig)" "$spoken" &&
    fail "the audio editor refused to work on the configuration shown"
  cmp -s "$before" "$settings" || fail "the audio editor changed settings.xml though nothing was edited"
  rm -f "$before"
}

audio_check() {
  # One remembered line per device of the log, each with the time it was seen.
  local remembered=$vdj_docs/DetectedAudioDevices.log device
  [ "$(grep -c 'Audio device found: .* : <LS:[0-9]*:>' "$remembered")" -eq 3 ] ||
    fail "DetectedAudioDevices.log does not hold the three devices: $(cat "$remembered")"
  for device in "${audio_devices[@]}"; do
    grep -qF -- "Audio device found: $device : <LS:" "$remembered" ||
      fail "DetectedAudioDevices.log lacks $device"
  done
}

# shellcheck shell=bash disable=SC2154  # the folders and functions of vdjvlt-smoke.sh
# Smoke step "broadcast": the editor of VirtualDJ's broadcast options.
#
# settings.xml gets a broadcast block in server mode with one icecast
# configuration that has a password. The step opens Settings, VDJ Broadcast
# Options by keyboard and keeps a screenshot of the editor (broadcast.png: the
# configuration's rows, the password as one asterisk per character). Return
# on the mode list moves to the settings list; Home and six Downs reach the
# format row, whose Return opens the value chooser with mp3 and ogg
# (broadcast-value-chooser.png). Escape closes the chooser without a choice
# and Escape closes the editor, which asks nothing since nothing changed:
# settings.xml must be byte for byte what it was before the keys.
# The editor speaks nothing: each key waits for its window to come to the
# front.

broadcast_setup() {
  local t=$'\t'
  settings_add "$t<broadcast>
$t$t<broadcastMode>server</broadcastMode>
$t$t<broadcastDirectFormat>mp3</broadcastDirectFormat>
$t$t<broadcastDirectPort />
$t$t<broadcastVideoQuality>mid</broadcastVideoQuality>
$t$t<broadcastSongInfo>yes</broadcastSongInfo>
$t$t<broadcastServers>
$t$t$t<server name=\"Smoke Ice\" bitrate=\"128\" url=\"ice.example.net\" port=\"8000\" mount=\"/live\" login=\"source\" password=\"smokepass1\" genre=\"House\" />
$t$t</broadcastServers>
$t$t<broadcastServer>Smoke Ice</broadcastServer>
$t$t<broadcastVideoProvider>3</broadcastVideoProvider>
$t</broadcast>"
}

broadcast_run() {
  local settings=$vdj_docs/settings.xml before=$out/broadcast-settings-before.xml
  rm -f "$out"/broadcast*.png
  cp "$settings" "$before" || fail "no settings.xml before the broadcast editor"
  # Settings, its third entry. The editor opens with the focus on the mode list.
  local editor
  editor=$(named LangBroadcastWindow)
  key alt+s
  wait_menu 1
  key Down Down Return
  wait_front "$editor"
  shot broadcast.png
  # Return moves to the settings list; the seventh row of an icecast
  # configuration is its format, whose Return opens the value chooser. Each
  # key goes once the editor has taken the key before it.
  key Return Home Down Down Down Down Down Down Return
  wait_front "Select new setting value for format"
  shot broadcast-value-chooser.png
  # Escape leaves the chooser without a choice, Escape closes the editor.
  key Escape
  wait_front "$editor"
  key Escape
  wait_main
  cmp -s "$before" "$settings" || fail "the broadcast editor changed settings.xml though nothing was edited"
  rm -f "$before"
}

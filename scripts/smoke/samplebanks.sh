# Smoke step "samplebanks" (sourced by scripts/vdjvlt-smoke.sh): the sampler's
# bank manager, the header dialog of a .vdjsample file, the quick-select
# sampler banks and the import of a bank pack, all reached from the Sampler
# menu (alt+a) by keyboard.
#
# Fixtures: the sampler root "Sampler" in VirtualDJ's documents folder with
# one bank, "Smoke Kit.bank", whose only sample is a version-852 .vdjsample
# file with all five stems to swap, and a bank pack "Smoke Loops.msp" (a zip
# with a bank file and a sample) in a folder of its own outside the root.
#
# Keys: the bank editor (first item) opens the bank manager with O
# (sample-bank-manager.png), the bank's name typed and Return open it, Home
# and Return open the sample's header dialog; five Tabs reach the stems list,
# Space unticks its first stem, vocal (sample-header.png), Escape asks
# whether to save and Return answers Yes; Escape leaves the editor. The quick-select manager (the
# last item) gets the bank for its tenth key through the bank manager
# (quick-select-sampler-banks.png). The import (third item) takes the pack's
# path typed into the file chooser (sample-bank-import-chooser.png) and says
# it worked (sample-bank-import.png).
#
# Checks: the sample has its length and every byte but the stems byte (the
# vocal bit cleared) and the saved mark of byte 84; the pack's files lie in
# the root as they were packed; the keyboard map selects the chosen bank with
# the tenth quick-select key.

samplebanks_setup() {
  samplebanks_root=$vdj_docs/Sampler
  samplebanks_packs=$(win 'C:\smoke-samplebanks')
  samplebanks_pack_path='C:\smoke-samplebanks\Smoke Loops.msp'
  samplebanks_sample="$samplebanks_root/Smoke Kit.bank/kick.vdjsample"
  mkdir -p "$samplebanks_root/Smoke Kit.bank" "$samplebanks_packs/made" || return 1
  printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<samplerbank stemswap="yes">\r\n\t<sample path="kick.vdjsample" />\r\n</samplerbank>\r\n' \
    > "$samplebanks_root/Smoke Kit.bank/bank.xml" || return 1
  python3 - "$samplebanks_sample" "$samplebanks_packs" <<'EOF' || return 1
import os, struct, sys, wave, zipfile

sample_path, packs = sys.argv[1], sys.argv[2]

# A version-852 .vdjsample: "VDJ", the version at byte 4, a 124-byte header
# (its length at 8) without a stored name or path (0 at 92 and 96), play mode
# "loop" at 24, tempo-sync mode 1 at 28, half a second a beat (120 BPM) at 32,
# key 5 at 112, key-match mode 1 at 116 and all five stems to swap (0x3E) at
# 120, then sample data.
sample = bytearray(4096)
sample[0:4] = b"VDJS"
struct.pack_into("<h", sample, 4, 852)
struct.pack_into("<I", sample, 8, 124)
sample[24] = 1
sample[28] = 1
struct.pack_into("<f", sample, 32, 0.5)
sample[112] = 5
sample[116] = 1
sample[120] = 0x3E
for i in range(124, len(sample)):
    sample[i] = (i * 7 + 3) % 251
with open(sample_path, "wb") as f:
    f.write(sample)
with open(os.path.join(packs, "kick.vdjsample.orig"), "wb") as f:
    f.write(sample)

# The pack: a flat bank file and its sample in the bank's folder, as the
# export writes them ("/" between the parts).
made = os.path.join(packs, "made")
with wave.open(os.path.join(made, "loop.wav"), "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<h", (i * 97) % 4000 - 2000) for i in range(4410)))
with open(os.path.join(made, "Smoke Loops.xml"), "wb") as f:
    f.write(b'<?xml version="1.0" encoding="UTF-8"?>\r\n<samplerbank>\r\n'
            b'\t<sample path="Smoke Loops\\loop.wav" />\r\n</samplerbank>\r\n')
with zipfile.ZipFile(os.path.join(packs, "Smoke Loops.msp"), "w", zipfile.ZIP_DEFLATED) as z:
    z.write(os.path.join(made, "Smoke Loops.xml"), "Smoke Loops.xml")
    z.write(os.path.join(made, "loop.wav"), "Smoke Loops/loop.wav")
EOF
}

samplebanks_run() {
  # The bank editor, the first item of the Sampler menu; O opens the bank
  # manager over it.
  local editor manager header
  editor=$(named LangSamplerEditorWindowTitle)
  manager=$(named LangQuickSelectSamplerBankEditorWindowTitle)
  header="Edit VDJ Sampler Options."
  key alt+a
  wait_menu 1
  key Return
  wait_front "$editor"
  key o
  wait_front "$(named LangSampleBanktoOpen)"
  shot sample-bank-manager.png
  # Typing the start of its name selects the fixture bank (other steps may
  # leave banks of their own) and Return opens it (the editor's title names
  # it); Home selects its sample and Return opens the sample's header dialog.
  type_text "Smoke Kit"
  key Return
  wait_front "$editor Smoke Kit.bank"
  key Home Return
  wait_front "$header"
  # The stems list follows the five other fields; Space unticks its selected
  # first row, vocal. Escape asks whether to save; Return answers Yes.
  key Tab Tab Tab Tab Tab space
  shot sample-header.png
  key Escape
  wait_front "$(named LangSample_SaveSample)"
  key Return
  wait_front "$editor Smoke Kit.bank"
  # Escape leaves the editor.
  key Escape
  wait_main

  # The quick-select manager, the last item (Up from the first wraps to it):
  # End selects the tenth key, Return opens the bank manager to select a
  # bank, where the fixture bank is taken as above.
  key alt+a
  wait_menu 1
  key Up Return
  wait_front "$manager"
  key End Return
  wait_front "$(named LangSampleBanktoSelect)"
  type_text "Smoke Kit"
  key Return
  wait_front "$manager"
  shot quick-select-sampler-banks.png
  # Escape closes it; the menu command then rewrites the keyboard maps.
  key Escape
  wait_main

  # The import, the third item: the pack's path typed into the file chooser.
  key alt+a
  wait_menu 1
  key Down Down Return
  wait_front "$(named LangSampleImportBankFile)"
  type_text "$samplebanks_pack_path"
  shot sample-bank-import-chooser.png
  key Return
  # The box that says the bank was imported has no title; Return closes it.
  wait_front "$untitled"
  shot sample-bank-import.png
  key Return
  wait_main
}

samplebanks_check() {
  python3 - "$samplebanks_packs/kick.vdjsample.orig" "$samplebanks_sample" <<'EOF' ||
import sys
before = open(sys.argv[1], "rb").read()
after = open(sys.argv[2], "rb").read()
problems = []
if len(after) != len(before):
    problems.append("the sample is %d bytes long, not %d" % (len(after), len(before)))
else:
    if after[120] != 0x3C:
        problems.append("the stems byte is 0x%02X, not 0x3C (vocal unticked)" % after[120])
    if after[84] != 0x80:
        problems.append("byte 84 is 0x%02X, not 0x80" % after[84])
    changed = [i for i in range(len(after)) if i not in (84, 120) and after[i] != before[i]]
    if changed:
        problems.append("other bytes changed, the first at %d" % changed[0])
for p in problems:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
EOF
    { echo "vdjvlt-smoke: the header dialog did not save the sample as expected" >&2; return 1; }
  local name
  for name in "Smoke Loops.xml" "loop.wav"; do
    local packed=$samplebanks_packs/made/$name
    local imported=$samplebanks_root/$name
    [ "$name" = loop.wav ] && imported="$samplebanks_root/Smoke Loops/loop.wav"
    cmp -s "$packed" "$imported" || { echo "vdjvlt-smoke: the import did not write $imported as packed" >&2; return 1; }
  done
  local map="$vdj_docs/Mappers/KEYBOARD - AccessKeys.xml"
  grep -F '<map value="CTRL+ALT+SHIFT+NUM0"' "$map" | grep -qF 'sampler_bank &quot;Smoke Kit.bank&quot;' ||
    { echo "vdjvlt-smoke: the keyboard map does not select the chosen bank with the tenth quick-select key" >&2; return 1; }
}

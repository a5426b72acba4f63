#!/usr/bin/env bash
# make_msi.sh VERSION FOLDER OUTPUT.msi: the Windows installer from the
# download's folder (make dist), with Debian's wixl and msibuild (msitools).
#
# wixl has no element for the Environment table, so the optional PATH entry
# of the command-line tool is added to the package afterwards: the feature
# CommandLinePath's component PathEntry appends the installation folder to
# the user's Path on install and takes it out again on removal ("=-": set on
# install, removed with the component; "[~];" appends to what is there).
# Nor can it say that a package replaces an installation of its own release
# (a rebuild): the upgrade row is made again with "maximum version
# inclusive" (256 + 1, migrating the features as before).
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: make_msi.sh VERSION FOLDER OUTPUT.msi" >&2; exit 2; }
version=$1 folder=$2 output=$(realpath -m "$3")
wxs=$(realpath "$(dirname "$0")/../../dist/qiv72rc.wxs")
# wixl takes the files' sources only as paths relative to where it runs.
(cd "$folder" && wixl -a x64 -D Version="$version" -D Dir=. -o "$output.new" "$wxs")
upgrade=$(msiinfo export "$output.new" Property | tr -d '\r' | sed -n 's/^UpgradeCode\t//p')
msibuild "$output.new" \
  -q 'CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)' \
  -q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`) VALUES ('QivPath', '=-Path', '[~];[INSTALLDIR]', 'PathEntry')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveEnvironmentStrings', 3300)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteEnvironmentStrings', 5200)" \
  -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'" \
  -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade', '$version', 513, 'WIX_UPGRADE_DETECTED')"
mv "$output.new" "$output"

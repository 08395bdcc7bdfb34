-- Kalawa: the patterns that tell a successful reply of the credit service from
-- a refusal. Run in a new database and by the login of an older one; the shop
-- edits them later on the Setting tab. The first pattern, by urutan, found in
-- a reply decides.

CREATE TABLE IF NOT EXISTS `polabalasan` (
  `idx` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `urutan` int NOT NULL DEFAULT 0,
  `pola` varchar(100) NOT NULL DEFAULT '',
  `hasil` char(10) NOT NULL DEFAULT '',
  PRIMARY KEY (`idx`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

INSERT INTO `polabalasan` (`urutan`, `pola`, `hasil`)
  SELECT * FROM (VALUES (1, 'tidak berhasil', 'GAGAL'), (2, 'gagal', 'GAGAL'), (3, 'salah', 'GAGAL'),
    (4, 'tidak cukup', 'GAGAL'), (5, 'ditolak', 'GAGAL'), (6, 'berhasil', 'SUKSES'), (7, 'sukses', 'SUKSES')) AS pola
  WHERE NOT EXISTS (SELECT 1 FROM `polabalasan`);

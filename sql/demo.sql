-- Demo data for a first look at Kalawa: a shop, products, payment methods,
-- outlets, canvasers and agents. Loaded once into a new database.

UPDATE `setting` SET `formatorder` = 'ORDER', `formatcreaters` = 'REG', `formatdep` = 'DEP',
  `formatdepagen` = 'DEPAGEN', `smscenter` = '0811000111', `pin` = '1234',
  `smscenteragen` = '0811000222', `pinagen` = '5678', `namasd` = 'SD KALAWA',
  `namatoko` = 'Toko Pulsa Demo', `headernota` = 'TOKO PULSA DEMO\r\nJl. Merdeka 1, Bandung',
  `footernota` = 'Terima kasih', `islx` = 0, `jumbaris` = 30, `jumlahprint` = 1, `ukuranfont` = 10;

INSERT INTO `produk` VALUES
  ('S5', 'Simpati 5.000', 'SIMPATI', 5500, 1),
  ('S10', 'Simpati 10.000', 'SIMPATI', 10500, 2),
  ('S20', 'Simpati 20.000', 'SIMPATI', 20250, 3),
  ('AS25', 'As 25.000', 'AS', 25000, 4),
  ('AS50', 'As 50.000', 'AS', 49500, 5);

INSERT INTO `carabayar` (`carabayar`, `perlupelunasan`) VALUES
  ('TUNAI', 'TIDAK'),
  ('KREDIT', 'YA'),
  ('TRANSFER', 'YA');

INSERT INTO `rs` (`msisdn`, `namars`, `namasd`, `keterangan`, `flag`, `alamat`, `kecamatan`, `kabupaten`,
                  `notelp`, `respond`, `tanggal`, `waktu`, `op`) VALUES
  ('081234500001', 'Cell Jaya', 'SD KALAWA', '', 1, 'Jl. Asia Afrika 10', 'Sumur Bandung', 'Bandung', '0224200001', 'Registrasi RS 081234500001 berhasil', CURDATE(), CURTIME(), 'admin'),
  ('081234500002', 'Pulsa Murah', 'SD KALAWA', '', 1, 'Jl. Braga 5', 'Sumur Bandung', 'Bandung', '', '', CURDATE(), CURTIME(), 'admin'),
  ('081234500003', 'Kios Ujang', 'SD KALAWA', 'pasar', 1, 'Pasar Baru Blok C', 'Andir', 'Bandung', '', '', CURDATE(), CURTIME(), 'admin');

INSERT INTO `canvaser` VALUES
  (CURDATE(), CURTIME(), 'CV01', 'Asep Sunandar', '081298700001', 'admin'),
  (CURDATE(), CURTIME(), 'CV02', 'Dedi Mulyadi', '081298700002', 'admin');

INSERT INTO `agenpulsa` VALUES
  (CURDATE(), CURTIME(), 'AG01', 'Agen Sumber Rejeki', '081377700001', 'admin'),
  (CURDATE(), CURTIME(), 'AG02', 'Agen Lancar', '081377700002', 'admin');

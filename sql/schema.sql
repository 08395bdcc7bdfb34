-- Kalawa: tables of a new installation, with every column the program uses,
-- in the column order that an upgraded database also ends with. The order
-- tables' hasil holds the outcome of the stored reply (SUKSES, GAGAL, TIDAK
-- DIKENAL; empty while there is none), classified by the reply patterns.
-- terkirim of rs is 1 once the outlet's create command went out: an outlet
-- loaded from a file, which never had one, is told apart from one that got
-- no reply.
-- Statements are separated by a semicolon at the end of a line.

CREATE TABLE `setting` (
  `formatorder` varchar(40) NOT NULL DEFAULT '',
  `formatcreaters` varchar(40) NOT NULL DEFAULT '',
  `formatdep` char(40) NOT NULL DEFAULT '',
  `formatdepagen` char(40) NOT NULL DEFAULT '',
  `smscenteragen` char(20) NOT NULL DEFAULT '',
  `pinagen` char(20) NOT NULL DEFAULT '',
  `headernota` text NOT NULL,
  `footernota` text NOT NULL,
  `islx` int NOT NULL DEFAULT 0,
  `jumbaris` int NOT NULL DEFAULT 0,
  `namasd` varchar(40) NOT NULL DEFAULT '',
  `smscenter` varchar(20) NOT NULL DEFAULT '',
  `pin` varchar(20) NOT NULL DEFAULT '',
  `dial` varchar(100) NOT NULL DEFAULT '',
  `comport` varchar(200) NOT NULL DEFAULT '',
  `baudrate` varchar(20) NOT NULL DEFAULT '',
  `handshake` varchar(20) NOT NULL DEFAULT '',
  `tipemodem` varchar(20) NOT NULL DEFAULT '',
  `pcmodem` varchar(20) NOT NULL DEFAULT '',
  `kodesaldo` varchar(50) NOT NULL DEFAULT '',
  `intervalsaldo` int NOT NULL DEFAULT 60,
  `batassaldo` double NOT NULL DEFAULT 0,
  `modalawal` double NOT NULL DEFAULT 0,
  `namatoko` char(40) NOT NULL DEFAULT '',
  `flag` int NOT NULL DEFAULT 0,
  `jumlahprint` int NOT NULL DEFAULT 1,
  `ukuranfont` int NOT NULL DEFAULT 10,
  `idsetting` int unsigned NOT NULL AUTO_INCREMENT INVISIBLE,
  PRIMARY KEY (`idsetting`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

INSERT INTO `setting` (`headernota`, `footernota`, `baudrate`, `handshake`, `tipemodem`, `comport`)
  VALUES ('', '', '115200', '2', 'WAVECOM', '1');

CREATE TABLE `useram` (
  `userid` varchar(20) NOT NULL DEFAULT '',
  `pass` varchar(255) NOT NULL DEFAULT '',
  `isadmin` char(1) NOT NULL DEFAULT '0',
  PRIMARY KEY (`userid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `hakuser` (
  `userid` varchar(20) NOT NULL DEFAULT '',
  `hak` varchar(20) NOT NULL DEFAULT '',
  `stat` int NOT NULL DEFAULT 0,
  PRIMARY KEY (`userid`, `hak`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `penjualan` (
  `idx` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `tanggal` date NOT NULL DEFAULT '0000-00-00',
  `waktu` time NOT NULL DEFAULT '00:00:00',
  `nota` varchar(20) NOT NULL DEFAULT '',
  `msisdnrs` varchar(20) NOT NULL DEFAULT '',
  `kodeproduk` varchar(20) NOT NULL DEFAULT '',
  `qty` double NOT NULL DEFAULT 0,
  `harga` double NOT NULL DEFAULT 0,
  `totalharga` double NOT NULL DEFAULT 0,
  `idcanvaser` char(20) NOT NULL DEFAULT '',
  `grandtotal` double NOT NULL DEFAULT 0,
  `userid` varchar(20) NOT NULL DEFAULT '',
  `catatan` char(100) NOT NULL DEFAULT '',
  `flag` int NOT NULL DEFAULT 0,
  `carabayar` char(20) NOT NULL DEFAULT '',
  `statusbayar` char(20) NOT NULL DEFAULT 'BELUM BAYAR',
  `approval` char(50) NOT NULL DEFAULT '',
  `formatsms` char(200) NOT NULL DEFAULT '',
  `respond` char(200) NOT NULL DEFAULT '',
  `hasil` varchar(20) NOT NULL DEFAULT '',
  `notalen` tinyint unsigned AS (length(`nota`)) VIRTUAL INVISIBLE,
  -- What the list's totals count a line as: 1 Sukses, 2 Gagal, 0 neither
  -- (the outcome the list shows, see ledger/replyoutcome.h). With the date,
  -- nota and sums beside it in one index, a year's totals read no rows.
  `kelashasil` tinyint AS (case when `approval` = '' or `flag` in (0,2) then 0 when `flag` <> 1 then 2 when `hasil` = 'SUKSES' then 1 when `hasil` in ('GAGAL','GAGAL KIRIM') then 2 else 0 end) VIRTUAL INVISIBLE,
  PRIMARY KEY (`idx`),
  KEY `nota` (`nota`),
  KEY `tanggal` (`tanggal`),
  KEY `notalen` (`notalen`,`nota`),
  KEY `tanggalhasil` (`tanggal`,`kelashasil`,`nota`,`qty`,`totalharga`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `rs` (
  `msisdn` varchar(20) NOT NULL DEFAULT '',
  `namars` varchar(40) NOT NULL DEFAULT '',
  `namasd` varchar(40) NOT NULL DEFAULT '',
  `keterangan` char(100) NOT NULL DEFAULT '',
  `flag` int NOT NULL DEFAULT 0,
  `alamat` text NOT NULL,
  `kecamatan` varchar(40) NOT NULL DEFAULT '',
  `kabupaten` varchar(40) NOT NULL DEFAULT '',
  `notelp` varchar(20) NOT NULL DEFAULT '',
  `respond` char(200) NOT NULL DEFAULT '',
  `terkirim` tinyint NOT NULL DEFAULT 0 INVISIBLE,
  `tanggal` date NOT NULL DEFAULT '0000-00-00',
  `waktu` time NOT NULL DEFAULT '00:00:00',
  `op` varchar(20) NOT NULL DEFAULT '',
  `msisdnbalik` varchar(20) AS (reverse(`msisdn`)) VIRTUAL INVISIBLE,
  PRIMARY KEY (`msisdn`),
  KEY `tanggal` (`tanggal`, `waktu`),
  KEY `msisdnbalik` (`msisdnbalik`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `produk` (
  `kodeproduk` varchar(20) NOT NULL DEFAULT '',
  `namaproduk` varchar(40) NOT NULL DEFAULT '',
  `kategori` varchar(40) NOT NULL DEFAULT '',
  `harga` double NOT NULL DEFAULT 0,
  `urut` int NOT NULL DEFAULT 0,
  PRIMARY KEY (`kodeproduk`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `logtrxsms` (
  `idlog` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `tanggal` date NOT NULL DEFAULT '0000-00-00',
  `waktu` time NOT NULL DEFAULT '00:00:00',
  `portmodem` varchar(200) NOT NULL DEFAULT '',
  `pengirim` varchar(40) NOT NULL DEFAULT '',
  `isipesan` text NOT NULL,
  `statuslog` int NOT NULL DEFAULT 1,
  PRIMARY KEY (`idlog`),
  KEY `tanggal` (`tanggal`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `canvaser` (
  `tanggal` date NOT NULL DEFAULT '0000-00-00',
  `waktu` time NOT NULL DEFAULT '00:00:00',
  `idcanvaser` varchar(20) NOT NULL DEFAULT '',
  `namacanvas` varchar(40) NOT NULL DEFAULT '',
  `hpcanvaser` varchar(20) NOT NULL DEFAULT '',
  `op` varchar(20) NOT NULL DEFAULT '',
  PRIMARY KEY (`idcanvaser`),
  KEY `tanggal` (`tanggal`, `waktu`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `agenpulsa` (
  `tanggal` date NOT NULL DEFAULT '0000-00-00',
  `waktu` time NOT NULL DEFAULT '00:00:00',
  `idagen` varchar(20) NOT NULL DEFAULT '',
  `nama` varchar(40) NOT NULL DEFAULT '',
  `hp` varchar(20) NOT NULL DEFAULT '',
  `op` varchar(20) NOT NULL DEFAULT '',
  PRIMARY KEY (`idagen`),
  KEY `tanggal` (`tanggal`, `waktu`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `transferdeposit` (
  `idx` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `nota` varchar(20) NOT NULL DEFAULT '',
  `tanggal` date NOT NULL DEFAULT '0000-00-00',
  `waktu` time NOT NULL DEFAULT '00:00:00',
  `idcanvaser` varchar(20) NOT NULL DEFAULT '',
  `nominal` double NOT NULL DEFAULT 0,
  `catatan` char(100) NOT NULL DEFAULT '0',
  `flag` int NOT NULL DEFAULT 0,
  `carabayar` char(20) NOT NULL DEFAULT '',
  `statusbayar` char(40) NOT NULL DEFAULT 'BELUM BAYAR',
  `approval` char(50) NOT NULL DEFAULT '',
  `formatsms` char(200) NOT NULL DEFAULT '',
  `respond` char(200) NOT NULL DEFAULT '',
  `hasil` varchar(20) NOT NULL DEFAULT '',
  `op` varchar(20) NOT NULL DEFAULT '',
  `notalen` tinyint unsigned AS (length(`nota`)) VIRTUAL INVISIBLE,
  PRIMARY KEY (`idx`),
  KEY `nota` (`nota`),
  KEY `tanggal` (`tanggal`),
  KEY `notalen` (`notalen`,`nota`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `depositagen` (
  `idx` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `nota` varchar(20) NOT NULL DEFAULT '',
  `tanggal` date NOT NULL DEFAULT '0000-00-00',
  `waktu` time NOT NULL DEFAULT '00:00:00',
  `idagen` varchar(20) NOT NULL DEFAULT '',
  `nominal` double NOT NULL DEFAULT 0,
  `catatan` char(100) NOT NULL DEFAULT '0',
  `flag` int NOT NULL DEFAULT 0,
  `carabayar` char(20) NOT NULL DEFAULT '',
  `statusbayar` char(20) NOT NULL DEFAULT 'BELUM BAYAR',
  `approval` char(50) NOT NULL DEFAULT '',
  `formatsms` char(200) NOT NULL DEFAULT '',
  `respond` char(200) NOT NULL DEFAULT '',
  `hasil` varchar(20) NOT NULL DEFAULT '',
  `op` varchar(20) NOT NULL DEFAULT '',
  `notalen` tinyint unsigned AS (length(`nota`)) VIRTUAL INVISIBLE,
  PRIMARY KEY (`idx`),
  KEY `nota` (`nota`),
  KEY `tanggal` (`tanggal`),
  KEY `notalen` (`notalen`,`nota`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `carabayar` (
  `idx` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `carabayar` varchar(20) NOT NULL DEFAULT '',
  `perlupelunasan` char(10) NOT NULL DEFAULT 'YA',
  PRIMARY KEY (`idx`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;


-- A row per numbered table (and one for the reply patterns), written first in
-- every transaction that numbers or checks its notas: two of them through two
-- nodes of a cluster write the same row, so one is rejected and runs again
-- after the other; on one server the second waits for the first.
CREATE TABLE `notaguard` (
  `tabel` varchar(20) NOT NULL,
  `dipakai` bigint unsigned NOT NULL DEFAULT 1,
  PRIMARY KEY (`tabel`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- What the daily report sums, kept by every change of an order: rows per day
-- (jenis H), per day and product (P, kode the product) and per day and
-- canvaser (C, kode the canvaser), each spread over up to 16 slots that the
-- report adds up: a change writes the slot of its connection, so that the
-- changes of one day from several workstations, or through several nodes of
-- a cluster, seldom meet on a row. versipola is 1 while the day's Sukses and
-- Gagal are counted from the outcomes as they are stored, 0 once those were
-- classified again.
CREATE TABLE `ringkasan` (
  `tanggal` date NOT NULL,
  `jenis` char(1) NOT NULL,
  `kode` varchar(50) NOT NULL DEFAULT '',
  `slot` tinyint unsigned NOT NULL DEFAULT 0,
  `baris` bigint NOT NULL DEFAULT 0,
  `nota` bigint NOT NULL DEFAULT 0,
  `qty` double NOT NULL DEFAULT 0,
  `nilai` double NOT NULL DEFAULT 0,
  `dc` bigint NOT NULL DEFAULT 0,
  `nilaidc` double NOT NULL DEFAULT 0,
  `da` bigint NOT NULL DEFAULT 0,
  `nilaida` double NOT NULL DEFAULT 0,
  `sukses` bigint NOT NULL DEFAULT 0,
  `gagal` bigint NOT NULL DEFAULT 0,
  `versipola` int unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY (`tanggal`, `jenis`, `kode`, `slot`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The rewrite of an old table in hand, and since when: a row that replicates,
-- written in a transaction of its own before the rewrite starts, so that two
-- workstations never rewrite one table at once.
CREATE TABLE `kalawa_konversi` (
  `tabel` varchar(64) NOT NULL,
  `mulai` datetime NOT NULL,
  PRIMARY KEY (`tabel`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The schema's version: the number of the last step of the login's upgrade
-- (src/db/schema.cpp) this database has done. A new installation has them all.
CREATE TABLE `kalawa_skema` (
  `versi` int NOT NULL,
  PRIMARY KEY (`versi`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Each answer of a chip's operator to a balance check, per modem (the
-- workstation and port of its gateway); the last one stored for a modem is its balance.
CREATE TABLE `saldochip` (
  `idsaldo` int unsigned NOT NULL AUTO_INCREMENT,
  `tanggal` date NOT NULL,
  `waktu` time NOT NULL,
  `pcmodem` varchar(20) NOT NULL DEFAULT '',
  `portmodem` varchar(200) NOT NULL DEFAULT '',
  `nomorchip` varchar(20) NOT NULL DEFAULT '',
  `isipesan` text NOT NULL,
  `saldo` double DEFAULT NULL,
  PRIMARY KEY (`idsaldo`),
  KEY `modem` (`pcmodem`, `portmodem`),
  KEY `tanggal` (`tanggal`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Each command a gateway sent for an order, with what it names, so that the
-- service's reply finds its own order however late it comes: per modem (the
-- workstation and port of its gateway), answered once its reply is stored.
CREATE TABLE `kiriman` (
  `idkirim` bigint unsigned NOT NULL AUTO_INCREMENT,
  `waktukirim` datetime NOT NULL,
  `pcmodem` varchar(20) NOT NULL DEFAULT '',
  `portmodem` varchar(200) NOT NULL DEFAULT '',
  `tabel` varchar(20) NOT NULL,
  `nota` varchar(20) NOT NULL,
  `tanggal` date NOT NULL,
  `tujuan` varchar(20) NOT NULL DEFAULT '',
  `jumlah` text NOT NULL,
  `terjawab` tinyint NOT NULL DEFAULT 0,
  PRIMARY KEY (`idkirim`),
  KEY `modem` (`pcmodem`, `portmodem`, `waktukirim`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
